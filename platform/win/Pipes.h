// Anonymous pipes and reading and writing through handles.
#pragma once
#include "Handles.h"

// Both ends are close-on-exec whatever the attributes say: a child gets one
// only as a standard stream (CreateProcessA). nSize is only a hint and the
// system's pipe size (64 KiB on Linux) is always at least as large.
BOOL CreatePipe(HANDLE* hReadPipe, HANDLE* hWritePipe,
                SECURITY_ATTRIBUTES* lpPipeAttributes, DWORD nSize);

// Copies what is waiting in a pipe without taking it; never blocks.
// Any pointer may be null; the counts are zero after a failure. Fails with
// ERROR_BROKEN_PIPE once nothing is waiting and every write end is closed.
BOOL PeekNamedPipe(HANDLE hNamedPipe, void* lpBuffer, DWORD nBufferSize,
                   DWORD* lpBytesRead, DWORD* lpTotalBytesAvail,
                   DWORD* lpBytesLeftThisMessage);

// Takes up to the size asked; on a pipe it blocks only while nothing is
// waiting and fails with ERROR_BROKEN_PIPE at its end. lpOverlapped must be null.
BOOL ReadFile(HANDLE hFile, void* lpBuffer, DWORD nNumberOfBytesToRead,
              DWORD* lpNumberOfBytesRead, void* lpOverlapped);

// Writes all bytes; writing to a pipe without readers fails with
// ERROR_BROKEN_PIPE. lpOverlapped must be null.
BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nNumberOfBytesToWrite,
               DWORD* lpNumberOfBytesWritten, void* lpOverlapped);
