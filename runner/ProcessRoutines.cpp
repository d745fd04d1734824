/*
 * Ends a child by id through OpenProcess and TerminateProcess, and shows the last error through
 * FormatMessageA and a message box.
 */
#include "ProcessRoutines.h"

#include <string>

bool KillProcessById(DWORD ProcessId)
{
    if (ProcessId == 0) return false;
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, TRUE, ProcessId);
    if (!process) return false;
    DWORD exitCode = STILL_ACTIVE;  // kept if the query fails
    GetExitCodeProcess(process, &exitCode);
    // Passing the queried code back keeps it; the handle is closed whether or not the kill
    // succeeded.
    const bool terminated = TerminateProcess(process, exitCode) != FALSE;
    CloseHandle(process);
    return terminated;
}

void ShowLastError(const char* Title)
{
    const DWORD code = GetLastError();  // first, before any call can change it
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&text), 0, nullptr);
    // Shown when FormatMessageA left text null, giving no words for the code.
    const std::string fallback = "Error " + std::to_string(code);
    MessageBoxA(nullptr, text ? text : fallback.c_str(), Title, MB_ICONINFORMATION);
    LocalFree(text);
}
