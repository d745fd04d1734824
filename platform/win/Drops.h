// Files dropped on a window: the window registered for drops is sent
// WM_DROPFILES with a drop handle, whoever of its children the drop lands on.
#pragma once
#include "WinTypes.h"

struct HDROP__;
using HDROP = HDROP__*;

void DragAcceptFiles(HWND window, BOOL accept);
// For index 0xFFFFFFFF: the number of names. Otherwise copies that name into
// the buffer, cut to size - 1 characters and zero-terminated, and returns the
// characters copied; with no buffer, returns the name's whole length.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
void DragFinish(HDROP drop);

// Drop handles not yet released (for tests).
int OutstandingDropHandles();
