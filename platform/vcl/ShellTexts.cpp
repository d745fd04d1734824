/*
 * Chooses the folder browser's title from the locale's first UI language, or its name; other
 * languages get English.
 */
#include "ShellTexts.h"

QString BrowseForFolderTitle(const QLocale& locale)
{
    const QStringList languages = locale.uiLanguages();
    switch (QLocale(languages.isEmpty() ? locale.name() : languages.first()).language()) {
    case QLocale::Russian: return QString::fromUtf8("Обзор папок");
    case QLocale::Ukrainian: return QString::fromUtf8("Огляд папок");
    default: return QStringLiteral("Browse For Folder");
    }
}
