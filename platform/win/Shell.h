// The shell's "open" of a document or web address.
#pragma once
#include "WinTypes.h"

#include <functional>
#include <string>

inline constexpr int SW_SHOW = 5;
inline constexpr int SW_SHOWNORMAL = 1;

// Opens the file or address with the user's default program. Returns a
// value above 32 on success, as the shell does.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCommand);

// For tests: answers in place of the desktop.
using ShellExecuteHook = std::function<bool(HWND owner, const std::string& verb, const std::string& file,
                                            int showCommand)>;
void SetShellExecuteHook(ShellExecuteHook hook);
