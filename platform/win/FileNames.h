// File names as the 8-bit calls pass them on.
#pragma once
#include "WinTypes.h"

#include <QStringList>

// A name with a character that code page 1251 cannot hold cannot be passed on
// as 8-bit text: replaced, it could name another file. Such names are left
// out, and the user is told which, in a box owned by the given window.
QStringList TakeRepresentableNames(const QStringList& names, HWND owner);
