// Starting child processes, asking for their end and ending them.
#pragma once
#include "Handles.h"

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x1;
inline constexpr DWORD STARTF_USESTDHANDLES = 0x100;
inline constexpr WORD SW_HIDE = 0;
inline constexpr DWORD CREATE_NEW_CONSOLE = 0x10;
inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD PROCESS_TERMINATE = 0x1;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x400;
inline constexpr DWORD SYNCHRONIZE = 0x100000;
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x1FFFFF;

namespace win {
// The exit code of a process a signal ended (other than by TerminateProcess):
// no normal exit (0..255) can look like it, and neither can STILL_ACTIVE.
inline constexpr DWORD SignalExitCodeBase = 0xC0000000;
constexpr DWORD ExitCodeOfSignal(int signal) { return SignalExitCodeBase | DWORD(signal); }
}  // namespace win

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Zeros, cb, and this process's standard streams (null for a closed one);
// closing those handles leaves the streams open.
void GetStartupInfoA(STARTUPINFOA* lpStartupInfo);

// Starts a program directly, never through a shell. With lpApplicationName
// null the program is the command line's first argument (found along PATH
// when it holds no '/'). The command line is split into arguments as
// win::SplitCommandLine does, each converted from the 8-bit code page.
// STARTF_USESTDHANDLES gives the child's standard streams (a null handle:
// /dev/null). The child holds nothing else of ours, whatever bInheritHandles
// says: no handle beyond its standard streams, no other descriptor.
// CREATE_NEW_CONSOLE puts it into a session of its own, which stands for its
// console: TerminateProcess ends it together with every process still in its
// process group (what it started, unless that left the group). Other flags
// and the window fields are ignored. lpEnvironment, if given, is an 8-bit
// block "NAME=value\0...\0\0"; otherwise environment and folder are ours.
// With lpCurrentDirectory a relative program is looked for from that folder.
// The thread handle is a placeholder that can only be closed; the thread id
// is the process id.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                    SECURITY_ATTRIBUTES* lpProcessAttributes, SECURITY_ATTRIBUTES* lpThreadAttributes,
                    BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                    LPCSTR lpCurrentDirectory, STARTUPINFOA* lpStartupInfo,
                    PROCESS_INFORMATION* lpProcessInformation);

// STILL_ACTIVE while running; then its exit code, the code TerminateProcess
// gave, or win::ExitCodeOfSignal(signal).
BOOL GetExitCodeProcess(HANDLE hProcess, DWORD* lpExitCode);

// Only a process this program started and still holds a handle to can be
// opened (ERROR_INVALID_PARAMETER otherwise): its id stays bound to it, not
// reaped, while any handle to it is open, so no other process can have taken
// it. The access asked is not checked.
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);

// Kills the process (it ends soon after, not before returning) and makes
// uExitCode its exit code; one started with CREATE_NEW_CONSOLE, with its
// process group. One that has ended: FALSE, ERROR_ACCESS_DENIED, and what it
// left behind is left alone.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
