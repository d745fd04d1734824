// Ending a child process by its id and telling the user the last error.
#pragma once
#include "windows.h"

// Ends a process this program started, by id, and leaves its exit code as
// it was (a running process thus reports STILL_ACTIVE after its end). Does
// not wait for the end. False for id 0, an id that is not one of ours, or a
// process that has already ended.
bool KillProcessById(DWORD ProcessId);

// Shows the calling thread's last error as the system words it, in an
// owner-less information box titled Title; "Error <code>" when the system
// has no text for the code.
void ShowLastError(const char* Title);
