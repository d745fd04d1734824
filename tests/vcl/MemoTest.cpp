// The memo: appending gives what setting the whole text gives.
#include "StdCtrls.h"
#include "SysUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tab moves the focus on unless the memo is asked to keep it.
TEST(vclMemo, TabIsACharacterOnlyWhenTheMemoWantsTabs)
{
    for (bool want : {false, true}) {
        QWidget window;
        auto* edit = new QPlainTextEdit(&window);
        auto* next = new QLineEdit(&window);
        TMemo memo(nullptr, edit);
        EXPECT_FALSE(memo.WantTabs());
        memo.SetWantTabs(want);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
        QApplication::sendEvent(edit, &tab);
        EXPECT_EQ(edit->toPlainText(), want ? QString("\t") : QString()) << "WantTabs " << want;
        EXPECT_EQ(QApplication::focusWidget(), want ? static_cast<QWidget*>(edit) : next) << "WantTabs " << want;
    }
}

TEST(vclMemo, AppendingPiecesEqualsSettingTheWhole)
{
    const std::string pieces[] = {"line one\r\n", "half a li", "ne\r", "\nafter a split line end\r\n",
                                  "\r\n", "no end", "\n", "lone LF then\rlone CR\r\n", ""};
    QPlainTextEdit appendedEdit, wholeEdit;
    TMemo appended(nullptr, &appendedEdit), whole(nullptr, &wholeEdit);
    std::string all;
    for (const std::string& p : pieces) {
        appended.AppendText(AnsiString(p));
        all += p;
    }
    whole.SetText(AnsiString(all));
    EXPECT_EQ(appended.Text().str(), all);
    EXPECT_EQ(appendedEdit.toPlainText(), wholeEdit.toPlainText());
    EXPECT_EQ(appendedEdit.document()->blockCount(), wholeEdit.document()->blockCount());
}

TEST(vclMemo, RandomChunksOfCrLfTextLookTheSameAppendedOrWhole)
{
    std::mt19937 rng(7);
    std::string text;
    const char* atoms[] = {"word", " ", "\r\n", "\r", "\n", "Готово"};
    for (int i = 0; i < 400; ++i) text += atoms[rng() % 6];
    QPlainTextEdit a, b;
    TMemo appended(nullptr, &a), whole(nullptr, &b);
    for (size_t at = 0; at < text.size();) {
        size_t n = 1 + rng() % 17;
        appended.AppendText(AnsiString(text.substr(at, n)));
        at += n;
    }
    whole.SetText(AnsiString(text));
    EXPECT_EQ(a.toPlainText(), b.toPlainText());
}

TEST(vclMemo, LoadingAFileMakesEveryLineEndCrLf)
{
    QPlainTextEdit edit;
    TMemo memo(nullptr, &edit);
    std::string path = testing::TempDir() + "memo-load.txt";
    ASSERT_TRUE(WriteWholeFile(AnsiString(path), "a\nb\rc\r\nd"));
    memo.Lines()->LoadFromFile(AnsiString(path));
    EXPECT_EQ(memo.Text().str(), "a\r\nb\r\nc\r\nd");
    EXPECT_THROW(memo.Lines()->LoadFromFile(AnsiString(path + ".missing")), Exception);
}

// Only a regular file is read, and opening the name never waits: a named
// pipe that no one writes would otherwise block its reader for ever.
TEST(vclMemo, OnlyARegularFileIsReadAndNothingWaits)
{
    const std::string folder = testing::TempDir() + "memo-kinds-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(WriteWholeFile(AnsiString(folder + "file"), "text\r\n"));
    ASSERT_TRUE(WriteWholeFile(AnsiString(folder + "empty"), ""));
    ASSERT_EQ(::mkdir((folder + "folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((folder + "fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        bool read;
        std::string contents;
    } cases[] = {
        {folder + "file", true, "text\r\n"},
        {folder + "empty", true, ""},
        {folder + "missing", false, ""},
        {folder + "folder", false, ""},
        {folder + "fifo", false, ""},
        {"/dev/null", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string contents;
        auto reading = std::async(std::launch::async, [&] { return ReadWholeFile(AnsiString(c.path), contents); });
        const bool waited = reading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout;
        if (waited) ::close(::open(c.path.c_str(), O_WRONLY | O_NONBLOCK));  // let it go
        EXPECT_FALSE(waited) << "the read waited for a writer";
        EXPECT_EQ(reading.get(), c.read);
        EXPECT_EQ(contents, c.contents);
    }
    for (const char* name : {"file", "empty", "fifo"}) ::unlink((folder + name).c_str());
    ::rmdir((folder + "folder").c_str());
    ::rmdir(folder.c_str());
}

}  // namespace
