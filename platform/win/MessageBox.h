// Message boxes, as Qt message boxes.
#pragma once
#include "WinTypes.h"

#include <functional>
#include <string>

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONHAND = MB_ICONERROR;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows a box and gives the button chosen (a box closed without a choice:
// IDCANCEL if it has Cancel, else IDNO for Yes/No and IDOK for OK). Texts are
// 8-bit code page text; a null caption is "Error". Callable from any thread:
// off the UI thread the box is shown by the UI thread while the caller waits.
// Without an owner the box is not modal and leaves every window usable;
// with one it is application-modal over it. Without a QApplication: 0. Off
// the UI thread, once that takes no more calls (the program is ending), the
// call never returns.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
// The same with wide texts, which hold any character.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

namespace win {

// For tests: while set, the hook answers every MessageBoxA instead of a box,
// on the calling thread, with its 8-bit texts. An empty function removes it.
using MessageBoxHook = std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);
// The same for MessageBoxW, with its wide texts.
using MessageBoxWHook = std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)>;
void SetMessageBoxWHook(MessageBoxWHook hook);

}  // namespace win
