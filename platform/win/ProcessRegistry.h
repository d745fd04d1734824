// The children this program started (inside the layer only).
#pragma once
#include "WinTypes.h"

#include <sys/types.h>

namespace win {

// Takes a child just started, not yet reaped, and gives its first handle.
// leadsGroup: it was started as the leader of a process group of its own.
HANDLE AdoptChild(pid_t pid, bool leadsGroup);

}  // namespace win
