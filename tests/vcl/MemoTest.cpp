// The memo: appending gives what setting the whole text gives.
#include "MemoBlocks.h"
#include "MemoWidget.h"
#include "NativeName.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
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
    // Each value gets a fresh window, so the focus left by the first round cannot affect the
    // second.
    for (bool want : {false, true}) {
        QWidget window;
        auto* edit = new QPlainTextEdit(&window);
        auto* next = new QLineEdit(&window);
        TMemo memo(nullptr, edit);
        EXPECT_FALSE(memo.WantTabs());
        memo.SetWantTabs(want);
        window.show();
        // The window is made active so that focus changes within it show in focusWidget.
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
    // "ne\r" and the following "\n..." split a CRLF across two appends. Lone LF and CR and an
    // empty piece are also appended.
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
    // Block counts are compared as well, so a CR and LF arriving in separate appends must not make
    // an extra empty line.
    EXPECT_EQ(appendedEdit.document()->blockCount(), wholeEdit.document()->blockCount());
}

TEST(vclMemo, RandomChunksOfCrLfTextLookTheSameAppendedOrWhole)
{
    std::mt19937 rng(7);
    std::string text;
    // The multi-byte atom and the CRLF atom can both be cut by the 1 to 17 byte chunks below.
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

// The longest block the pane may hold, in characters, without its end.
constexpr size_t Bound = LineBlockChars;

// n characters of a line: the alphabet over and over, from letter on.
std::string Letters(size_t n, char letter = 'a')
{
    std::string s;
    // Letters(28) is the alphabet followed by "ab".
    for (size_t i = 0; i < n; ++i) s += char(letter + i % 26);
    return s;
}

std::vector<std::string> Chunks(const std::string& text, size_t size)
{
    std::vector<std::string> chunks;
    // The last chunk holds the remainder and may be shorter; empty text gives no chunks.
    for (size_t at = 0; at < text.size(); at += size) chunks.push_back(text.substr(at, size));
    return chunks;
}

// ASCII 8-bit text as the pane shows it, each line end a '\n'.
QString Shown(const std::string& text)
{
    QString s = QString::fromLatin1(text);
    // CRLF is replaced first, so it becomes one '\n' rather than two.
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    return s;
}

QString Copied(QPlainTextEdit& edit)
{
    // Copies the edit's current selection to the clipboard and reads it back as plain text.
    edit.copy();
    return QApplication::clipboard()->text();
}

struct Shape {
    qsizetype longestBlock = 0;
    std::vector<bool> continued;
};
Shape ShapeOf(const QPlainTextEdit& edit)
{
    Shape shape;
    for (QTextBlock b = edit.document()->firstBlock(); b.isValid(); b = b.next()) {
        // A block's length counts its separator, hence the minus one.
        shape.longestBlock = std::max<qsizetype>(shape.longestBlock, b.length() - 1);
        // The per-block flags let the appended and the whole panes be checked for breaks at the
        // same places.
        shape.continued.push_back(ContinuesLine(b));
    }
    return shape;
}

struct LongLineCase {
    const char* name;
    std::vector<std::string> pieces;
};

void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }

class LongLines : public testing::TestWithParam<LongLineCase> {};

// However a long line arrives, the pane shows it in blocks of bounded length
// (so that a growing line is never laid out whole again), keeps its 8-bit
// text as it came, and copies it back as the one line it is.
TEST_P(LongLines, AreShownInBoundedBlocksKeptAndCopiedWhole)
{
    const LongLineCase& c = GetParam();
    MemoWidget appendedEdit, wholeEdit;
    TMemo appended(nullptr, &appendedEdit), whole(nullptr, &wholeEdit);
    std::string all;
    for (const std::string& p : c.pieces) {
        appended.AppendText(AnsiString(p));
        all += p;
    }
    whole.SetText(AnsiString(all));
    // Guards that the text is long enough to need at least one break.
    ASSERT_GT(all.size(), Bound);

    EXPECT_EQ(appended.Text().str(), all);
    EXPECT_EQ(whole.Text().str(), all);
    const Shape a = ShapeOf(appendedEdit), w = ShapeOf(wholeEdit);
    EXPECT_LE(a.longestBlock, qsizetype(Bound));
    EXPECT_LE(w.longestBlock, qsizetype(Bound));
    // The same flags in the same order: appending places the breaks where setting the whole text
    // does.
    EXPECT_EQ(a.continued, w.continued);
    EXPECT_EQ(appendedEdit.toPlainText(), wholeEdit.toPlainText());

    appended.SelectAll();
    // The copy joins a long line's blocks back together, and only real line ends become '\n'.
    EXPECT_EQ(Copied(appendedEdit), Shown(all));
    whole.SelectAll();
    EXPECT_EQ(Copied(wholeEdit), Shown(all));
}

// The cases put line ends exactly at the bound, split CRLF across appends, mix lone CR and LF with
// long runs, and grow one line over many appends.
INSTANTIATE_TEST_SUITE_P(Cases, LongLines, testing::Values(
    LongLineCase{"OneLineInChunks", Chunks(Letters(3 * Bound + 17), Bound / 3)},
    LongLineCase{"OneLineInOnePiece", {Letters(5 * Bound)}},
    LongLineCase{"LinesEndingAtTheBound",
                 Chunks(Letters(Bound) + "\r\n" + Letters(2 * Bound, 'b') + "\r\nshort\r\n", Bound / 2 + 7)},
    LongLineCase{"ChunksEndingAtTheBound", {Letters(Bound), Letters(Bound, 'c'), Letters(1, 'd'), "\r\n", Letters(Bound)}},
    LongLineCase{"CrEndsAChunkAndLfStartsTheNext", {Letters(Bound + 5) + "\r", "\n" + Letters(Bound, 'e') + "\r", "\n", "tail"}},
    LongLineCase{"LoneCrAndLoneLf", {Letters(Bound + 1) + "\r" + Letters(Bound + 1, 'f') + "\n" + Letters(3)}},
    LongLineCase{"LinesMixedWithLongRuns",
                 {"a line\r\n", Letters(2 * Bound + 3), "\r\nb\r\n" + Letters(Bound - 1), Letters(2, 'g'), "\r\n\r\n",
                  Letters(Bound + 2) + "\r\nlast"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A selection across the break of a long line copies the line's characters only.
TEST(vclMemo, ASelectionAcrossABreakCopiesTheLineUnbroken)
{
    MemoWidget edit;
    TMemo memo(nullptr, &edit);
    const std::string line = Letters(2 * Bound + 100);
    memo.AppendText(AnsiString("first\r\n" + line.substr(0, Bound + Bound / 2)));
    memo.AppendText(AnsiString(line.substr(Bound + Bound / 2) + "\r\nlast\r\n"));
    // The line starts after "first" (5 characters) and its block separator.
    const int lineStart = 6;  // "first" and its block's end
    QTextCursor cursor(edit.document());
    cursor.setPosition(lineStart + 10);
    // The +2 counts the two block separators inside the selection. The selection thus runs from
    // character 10 of the line to character 2*Bound+50, which is 2*Bound+40 characters.
    cursor.setPosition(lineStart + int(2 * Bound) + 2 + 50, QTextCursor::KeepAnchor);  // past both breaks
    edit.setTextCursor(cursor);
    EXPECT_EQ(Copied(edit), QString::fromLatin1(line.substr(10, 2 * Bound + 40)));

    cursor.setPosition(2);
    cursor.setPosition(lineStart + 5, QTextCursor::KeepAnchor);  // only a line end: as Qt copies it
    edit.setTextCursor(cursor);
    // From character 2 of "first", the copy is "rst", the real line end as '\n', and the line's
    // first five characters.
    EXPECT_EQ(Copied(edit), QString::fromLatin1("rst\n" + line.substr(0, 5)));
}

// Appending, a long line too, leaves the view where it was: only an
// explicit scroll moves it.
TEST(vclMemo, AppendingALongLineLeavesTheViewWhereItWas)
{
    MemoWidget edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.resize(300, 200);
    TMemo memo(nullptr, &edit);
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\r\n";
    memo.SetText(AnsiString(lines));
    edit.show();
    QScrollBar* bar = edit.verticalScrollBar();
    // Guards that the view can scroll far enough to be moved to 20.
    ASSERT_GT(bar->maximum(), 20);
    bar->setValue(20);
    for (const std::string& chunk : Chunks(Letters(4 * Bound), Bound / 2 + 3)) memo.AppendText(AnsiString(chunk));
    // The value set before the appends remains after them.
    EXPECT_EQ(bar->value(), 20);
    EXPECT_EQ(memo.Text().str(), lines + Letters(4 * Bound));
}

TEST(vclMemo, LoadingAFileMakesEveryLineEndCrLf)
{
    QPlainTextEdit edit;
    TMemo memo(nullptr, &edit);
    std::string path = testing::TempDir() + "memo-load.txt";
    // The file holds a lone LF, a lone CR, a CRLF and a last line with no end.
    ASSERT_TRUE(WriteWholeFile(Ansi(path), "a\nb\rc\r\nd"));
    memo.Lines()->LoadFromFile(Ansi(path));
    // Each ending becomes CRLF, and no ending is added after the last line.
    EXPECT_EQ(memo.Text().str(), "a\r\nb\r\nc\r\nd");
    EXPECT_THROW(memo.Lines()->LoadFromFile(Ansi(path + ".missing")), Exception);
}

// Only a regular file is read, and opening the name never waits: a named
// pipe that no one writes would otherwise block its reader for ever.
TEST(vclMemo, OnlyARegularFileIsReadAndNothingWaits)
{
    // The process id in the name keeps runs sharing a temporary folder apart.
    const std::string folder = testing::TempDir() + "memo-kinds-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(WriteWholeFile(Ansi(folder + "file"), "text\r\n"));
    ASSERT_TRUE(WriteWholeFile(Ansi(folder + "empty"), ""));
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
        // Reads on another thread, so a read blocked on the fifo cannot stop the test itself.
        auto reading = std::async(std::launch::async, [&] { return ReadWholeFile(Ansi(c.path), contents); });
        const bool waited = reading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout;
        // Opening the fifo for writing releases a reader blocked in open. Without this, get and
        // the future's destructor would wait for ever.
        if (waited) ::close(::open(c.path.c_str(), O_WRONLY | O_NONBLOCK));  // let it go
        EXPECT_FALSE(waited) << "the read waited for a writer";
        // Only the regular files, including the empty one, are read; the missing path, the folder,
        // the fifo and the device all give false.
        EXPECT_EQ(reading.get(), c.read);
        // A path that is not read leaves the contents empty.
        EXPECT_EQ(contents, c.contents);
    }
    // Removes what was created; the missing path was never made.
    for (const char* name : {"file", "empty", "fifo"}) ::unlink((folder + name).c_str());
    ::rmdir((folder + "folder").c_str());
    ::rmdir(folder.c_str());
}

}  // namespace
