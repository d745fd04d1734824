// Window messages: a window's procedure receives what is sent to it.
#pragma once
#include "WinTypes.h"

#include <functional>

inline constexpr UINT WM_DROPFILES = 563;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr WPARAM SB_BOTTOM = 7;

using WindowProc = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;
void RegisterWindowProc(HWND window, WindowProc proc);
void UnregisterWindowProc(HWND window);

// Runs the window's procedure, or the default handling when it has none.
LRESULT SendMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// The default handling: WM_VSCROLL with SB_BOTTOM scrolls a scrollable
// window to its end; everything else is ignored.
LRESULT DefWindowProcA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
