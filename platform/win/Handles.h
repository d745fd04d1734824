// Handles to the layer's kernel objects (pipes, processes, events).
#pragma once
#include "WinTypes.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;  // not used: POSIX objects carry no such thing
    BOOL bInheritHandle;
};
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using PHANDLE = HANDLE*;

// Releases one handle; the object goes once no call is using it any more.
BOOL CloseHandle(HANDLE hObject);
