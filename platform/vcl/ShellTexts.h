// The shell's own texts, which the platform gives in the user's language.
#pragma once
#include <QLocale>
#include <QString>

// The folder browser's title, in the first language the locale asks for.
QString BrowseForFolderTitle(const QLocale& locale);
