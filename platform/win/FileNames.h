// File names as the 8-bit calls pass them on.
#pragma once
#include "WinTypes.h"

#include <QStringList>
#include <functional>
#include <string>
#include <vector>

// A name with a character that code page 1251 cannot hold cannot be passed on
// as 8-bit text: replaced, it could name another file.
struct RepresentableNames {
    QStringList kept;
    QStringList refused;
};
RepresentableNames SplitRepresentableNames(const QStringList& names);

namespace win {
// How the program tells the user which names were left out, in a box owned by
// the given window. Without one they are left out without a word.
using RefusedNamesNotice = std::function<void(HWND owner, const std::vector<std::wstring>& names)>;
void SetRefusedNamesNotice(RefusedNamesNotice notice);
void TellRefusedNames(HWND owner, const QStringList& names);
}  // namespace win

// Leaves such names out, and tells the user which.
QStringList TakeRepresentableNames(const QStringList& names, HWND owner);
