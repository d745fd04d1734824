// The Windows functions the program calls, as this layer gives them.
#pragma once
#include "WinTypes.h"
#include "CodePage.h"
