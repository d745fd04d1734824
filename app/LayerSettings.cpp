/*
 * Sets the Qt application name and hands the layer below the callback for file names that code
 * page 1251 cannot hold. SetUpLayers must run before any window is made.
 */
#include "LayerSettings.h"

#include "Forms.h"
#include "windows.h"

#include <QCoreApplication>

namespace {
// Shows one warning box: the explanation, then each refused name on a line of its own. The caption
// is the application title converted from ANSI.
void TellNamesLeftOut(HWND owner, const std::vector<std::wstring>& names)
{
    std::wstring text =
        L"Назви цих файлів містять символи, яких немає в кодовій сторінці 1251, "
        L"тому їх не можна передати конвертору, і їх пропущено:\n";
    for (const std::wstring& name : names) text += L"\n" + name;
    std::wstring caption = win::AnsiToQString(Application->Title.view()).toStdWString();
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}
}  // namespace

void SetUpLayers()
{
    // Not the application title: that is for the message boxes.
    QCoreApplication::setApplicationName("velmora");
    win::SetRefusedNamesNotice(TellNamesLeftOut);
}
