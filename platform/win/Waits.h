// Waiting for processes to end, pipes to have bytes, events to be set.
#pragma once
#include "Handles.h"

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Signalled are: a process that has ended; a pipe's read end while bytes
// wait in it or all its write ends are closed; an event while set. Gives
// WAIT_OBJECT_0 + the lowest index signalled, WAIT_TIMEOUT, or WAIT_FAILED
// (last error set) for a handle that can't be waited for. bWaitAll is not
// supported (WAIT_FAILED, ERROR_NOT_SUPPORTED).
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds);
