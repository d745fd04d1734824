#include "FileNames.h"

#include "CodePage.h"
#include "windows.h"

#include <QCoreApplication>

QStringList TakeRepresentableNames(const QStringList& names, HWND owner)
{
    QStringList kept, refused;
    for (const QString& name : names) {
        bool lossy = false;
        win::QStringToAnsi(name, &lossy);
        (lossy ? refused : kept) << name;
    }
    if (!refused.isEmpty()) {
        QString text = QString::fromUtf8(
                           "Назви цих файлів містять символи, яких немає в кодовій сторінці 1251, "
                           "тому їх не можна передати конвертору, і їх пропущено:\n\n")
            + refused.join('\n');
        std::string caption = win::QStringToAnsi(QCoreApplication::applicationName());
        MessageBoxA(owner, win::QStringToAnsi(text).c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
    }
    return kept;
}
