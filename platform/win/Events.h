// Events one thread sets and another waits for.
#pragma once
#include "Handles.h"

// Manual-reset events stay set until reset; an auto-reset event is reset
// by the wait it ends. Named events are not supported (ERROR_NOT_SUPPORTED);
// an event's handle is never inherited by a child.
HANDLE CreateEventA(SECURITY_ATTRIBUTES* lpEventAttributes, BOOL bManualReset,
                    BOOL bInitialState, LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
