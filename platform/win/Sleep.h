// Pausing the calling thread.
#pragma once
#include "WinTypes.h"

// INFINITE sleeps for good, as on the original platform.
void Sleep(DWORD dwMilliseconds);
