// The shell's own texts follow the user's language, as its buttons do.
#include "Dialogs.h"
#include "ShellTexts.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each locale is passed to BrowseForFolderTitle directly, so the cases never touch the default
// locale. A locale with no text of its own, such as de_DE or C, falls back to the English title.
TEST(vclShellTexts, TheFolderBrowsersTitleFollowsTheLanguage)
{
    const struct { const char* locale; const char* title; } cases[] = {
        {"ru_RU", "Обзор папок"}, {"uk_UA", "Огляд папок"}, {"en_US", "Browse For Folder"},
        {"de_DE", "Browse For Folder"}, {"C", "Browse For Folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(BrowseForFolderTitle(QLocale(c.locale)).toStdString(), c.title);
    }
}

TEST(vclShellTexts, TheFolderBrowserShowsItsTitleInTheUsersLanguage)
{
    // The default locale is saved and put back before the title is checked, so a failing check
    // can't leave later tests in Ukrainian.
    const QLocale before;
    QLocale::setDefault(QLocale("uk_UA"));
    QString title;
    QTimer look;
    // The timer keeps firing inside the folder browser's own modal loop. It notes the visible
    // dialog's title and rejects the dialog, which is why SelectDirectory must return false.
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            title = dialog->windowTitle();
            dialog->reject();
        }
    });
    look.start(5);
    AnsiString folder;
    EXPECT_FALSE(SelectDirectory("prompt", "", folder, BIF_RETURNONLYFSDIRS));
    QLocale::setDefault(before);
    EXPECT_EQ(title.toStdString(), "Огляд папок");
}

}  // namespace
