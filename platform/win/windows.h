// The Windows functions the program calls, as this layer gives them.
#pragma once
#include "WinTypes.h"
#include "CodePage.h"
#include "LastError.h"
#include "Handles.h"
#include "Pipes.h"
#include "Events.h"
#include "Waits.h"
#include "Processes.h"
#include "CommandLineArgs.h"
#include "FormatMessage.h"
#include "MessageBox.h"
#include "Sleep.h"
