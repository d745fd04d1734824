// The basic types and constants of the Windows functions this layer gives.
#pragma once
#include <cstdint>

class QWidget;

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPCWSTR = const wchar_t*;
using LPVOID = void*;
using LPDWORD = DWORD*;
using HANDLE = void*;
using HLOCAL = void*;
using HINSTANCE = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A window is a Qt widget; its handle is the widget's address.
struct HWND__;
using HWND = HWND__*;
inline HWND HandleOfWidget(QWidget* widget) { return reinterpret_cast<HWND>(widget); }
inline QWidget* WidgetOfHandle(HWND window) { return reinterpret_cast<QWidget*>(window); }

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));
