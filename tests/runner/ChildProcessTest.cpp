// Each file's converter: its output shown as it comes, its end, its failure
// report with the converter's log, and the user's skip and cancel.
#include "MemoBlocks.h"
#include "MemoWidget.h"
#include "RunFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString Failure = QString::fromUtf8("[ПОМИЛКА] Помилка при обробці файлу");
const QString Cancelled = QString::fromUtf8("[УВАГА] Обробку файлу було скасовано користувачем.");
const QString Unfinished = QString::fromUtf8("[УВАГА] Обробку файлу не було завершено, тому він може бути з помилками.");
const QString Dashes(78, '-');

class ChildProcess : public RunTest {
protected:
    int Count(const QString& line) const { return PaneLines().count(line); }
    // A closed handle's field holds no stale value.
    static void ExpectHandlesEmptied()
    {
        EXPECT_EQ(Worker->ProcessInfo.hProcess, nullptr);
        EXPECT_EQ(Worker->ProcessInfo.hThread, nullptr);
        EXPECT_EQ(Worker->StdInRead, nullptr);
        EXPECT_EQ(Worker->StdOutWrite, nullptr);
        EXPECT_EQ(Worker->StdOutRead, nullptr);
        EXPECT_EQ(Worker->StdInWrite, nullptr);
    }
};

TEST_F(ChildProcess, SuccessShowsEverythingTheConverterWrote)
{
    AddScript("a.ac3", "progress process 95 100\nline Done.\nwrite the last part, no line end\nexit 0");
    RunToEnd();
    QStringList lines = PaneLines();
    EXPECT_EQ(Count(Failure), 0);
    EXPECT_TRUE(Pane().endsWith("the last part, no line end")) << Pane().toStdString();
    EXPECT_TRUE(lines.contains(QString::fromUtf8("Готово.")));
    ExpectWindowGivenBack();
    ExpectHandlesEmptied();
}

TEST_F(ChildProcess, AFailureBelow99IsReportedWithTheConvertersLog)
{
    AddScript("a.ac3", "progress process 90 98\nsleep 1500\nerror Source file not found.\nexit 1");
    // the converter ends a moment after its last number, as the real one does
    AddScript("b.ac3", "progress process 95 99\nsleep 1500\nexit 1");
    RunToEnd();
    QStringList lines = PaneLines();
    ASSERT_EQ(Count(Failure), 1) << Pane().toStdString();
    int at = lines.indexOf(Failure);
    EXPECT_EQ(lines[at + 1], QString::fromUtf8("Оригінальний лог eac3to:"));
    EXPECT_EQ(lines[at + 2], Dashes);
    EXPECT_EQ(lines[at + 3], "eac3to v3.27 (Velmora stand-in)");
    EXPECT_TRUE(lines[at + 4].startsWith("command line: "));
    EXPECT_EQ(lines[at + 5], Dashes);
    EXPECT_EQ(lines[at + 6], "Source file not found.  <ERROR>");
    EXPECT_EQ(lines[at + 7], Dashes);
    EXPECT_EQ(lines[at + 8], "");  // the log ends with a line break
    // the second file's 99 counts as done
    EXPECT_EQ(lines.filter(QString::fromUtf8("Обробка файлу")).size(), 2);
    ExpectWindowGivenBack();
}

TEST_F(ChildProcess, OutputReadWhileTheConverterRanStaysBeforeTheReport)
{
    // the converter ends only once the worker has taken its words
    AddScript("a.ac3", "log-error broken\nline early words\nwait-read\nexit 2");
    RunToEnd();
    QStringList lines = PaneLines();
    int report = lines.indexOf(Failure), words = lines.indexOf("early words ");
    ASSERT_GE(words, 0);
    EXPECT_EQ(report, words + 1) << Pane().toStdString();
    EXPECT_EQ(lines.mid(report + 6).join("\n").toStdString(), "broken  <ERROR>\nearly words\n" + Dashes.toStdString() + "\n");
}

// The last progress number and the end come at once, in one wake-up of the
// worker as often as not: the number still counts.
TEST_F(ChildProcess, NinetyNineThenANonZeroEndIsDone)
{
    for (int i = 0; i < 10; ++i) AddScript(QString("f%1.ac3").arg(i), "progress process 99 99\nexit 1");
    RunToEnd();
    EXPECT_EQ(Count(Failure), 0) << Pane().toStdString();
    EXPECT_EQ(PaneLines().filter(QString::fromUtf8("Обробка файлу")).size(), 10);
    ExpectWindowGivenBack();
}

TEST_F(ChildProcess, ACrashAndAnOutsideEndAreFailures)
{
    AddScript("a.ac3", "progress process 35 40\ncrash SEGV");
    AddScript("b.ac3", "progress process 35 40\nhang");
    Start();
    ASSERT_TRUE(WaitUntil([] { return CurrentFile == 1 && Worker->ProcessId() != 0; }));
    ASSERT_TRUE(WaitUntil([] { return Form1->ProgressBar1->Position() == 40; }));
    // ended from outside with the still-active code: the layer knows it ended
    EXPECT_TRUE(KillProcessById(Worker->ProcessId()));
    ASSERT_TRUE(WaitUntil([] { return Worker->Finished(); })) << "a converter that ended with 259 was polled forever";
    EXPECT_EQ(Count(Failure), 2);
    EXPECT_EQ(Form1->Progress1->Position(), 200);
    ExpectWindowGivenBack();
}

TEST_F(ChildProcess, TheReportMakesEveryLineEndOfTheLogCrLf)
{
    AddScript("a.ac3", "log-raw first\\nsecond\\rthird\nexit 1");
    RunToEnd();
    std::string pane = Form1->Memo1->Text().str();
    std::string dashes(78, '-');
    EXPECT_NE(pane.find(dashes + "\r\nfirst\r\nsecond\r\nthird\r\n" + dashes + "\r\n"), std::string::npos) << pane;
}

TEST_F(ChildProcess, AnUnreadableLogIsSaidInItsPlace)
{
    QFile::remove(programFolder + "log.txt");
    AddScript("a.ac3", "nolog\nexit 1");
    AddScript("b.ac3", "line second file");
    RunToEnd();
    QStringList lines = PaneLines();
    int at = lines.indexOf(Failure);
    ASSERT_GE(at, 0);
    EXPECT_TRUE(lines[at + 3].startsWith(QString::fromUtf8("[ПОМИЛКА] Не вдалося прочитати лог eac3to: ")));
    EXPECT_EQ(lines[at + 4], Dashes);
    EXPECT_TRUE(lines.contains("second file "));
    ExpectWindowGivenBack();
}

// A converter that ends without a log of its own: what an earlier file or
// run left as "log.txt" is not its log.
TEST_F(ChildProcess, ALogTheConverterDidNotWriteIsNeverShown)
{
    QFile old(programFolder + "log.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier run's log\r\n");
    old.close();
    AddScript("a.ac3", "nolog\nexit 1");
    AddScript("b.ac3", "log-error the second file's log\nexit 1");
    AddScript("c.ac3", "crash SEGV");
    RunToEnd();
    const QString unreadable = QString::fromUtf8("[ПОМИЛКА] Не вдалося прочитати лог eac3to: ") + programFolder + "log.txt";
    QStringList lines = PaneLines();
    ASSERT_EQ(Count(Failure), 3) << Pane().toStdString();
    EXPECT_EQ(Count(unreadable), 2);
    EXPECT_EQ(lines[lines.indexOf(Failure) + 3], unreadable);
    EXPECT_EQ(lines[lines.lastIndexOf(Failure) + 3], unreadable);
    EXPECT_EQ(lines.filter("the second file's log").size(), 1);
    EXPECT_FALSE(Pane().contains("an earlier run's log"));
    ExpectWindowGivenBack();
}

TEST_F(ChildProcess, AZeroByteEndsItsChunksText)
{
    AddScript("a.ac3", "write before\\0after\\r\\n\nsleep 1000\nline next chunk");
    RunToEnd();
    EXPECT_NE(Pane().indexOf("before"), -1);
    EXPECT_EQ(Pane().indexOf("after"), -1);
    EXPECT_NE(Pane().indexOf("next chunk"), -1);
}

TEST_F(ChildProcess, AFloodArrivesWholeInTheRightOrder)
{
    AddScript("a.ac3", "flood 3000000 60\nline after the flood");
    RunToEnd();
    QString pane = Pane();
    int lastFloodLine = pane.lastIndexOf("00050000 ");  // 3 MB in 62-byte lines: about 48,400 of them
    int first = pane.indexOf("00000001 ");
    EXPECT_GE(first, 0);
    EXPECT_EQ(pane.indexOf("00048387 ABC"), pane.lastIndexOf("00048387 ABC"));
    EXPECT_NE(pane.indexOf("00048387 ABC"), -1);
    EXPECT_EQ(lastFloodLine, -1);
    EXPECT_GT(pane.indexOf("after the flood"), pane.indexOf("00048387 "));
    ExpectWindowGivenBack();
}

// A converter that writes without line breaks: the pane shows its line in
// blocks of bounded length, the run log keeps its bytes, and what is copied
// from the pane gives the line back whole.
TEST_F(ChildProcess, ALineWithoutBreaksIsShownInBoundedBlocksAndKeptWhole)
{
    Form1->CheckBox2->SetChecked(true);
    AddScript("a.ac3", "flood 300000 300000\nline after the long line");
    RunToEnd(60000);
    const QString pane = Pane();
    EXPECT_NE(pane.indexOf("00000001 ABCDEFGHIJKLMNOPQRSTUVWXYZABC"), -1);
    EXPECT_NE(pane.indexOf("ZABCafter the long line"), -1);  // the flood's line, cut short, goes on
    QPlainTextEdit* edit = Form1->Memo1->Edit();
    ASSERT_NE(dynamic_cast<MemoWidget*>(edit), nullptr);
    qsizetype longest = 0;
    for (QTextBlock b = edit->document()->firstBlock(); b.isValid(); b = b.next())
        longest = std::max(longest, qsizetype(b.length() - 1));
    EXPECT_LE(longest, LineBlockChars);
    EXPECT_EQ(RunLog(), Form1->Memo1->Text().str());
    Form1->Memo1->SelectAll();
    edit->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QString(pane).replace("\r\n", "\n"));
    ExpectWindowGivenBack();
}

TEST_F(ChildProcess, SkipEndsAConverterThatNeverEndsAndGoesOn)
{
    AddScript("a.ac3", "progress process 25 30\nhang");
    AddScript("b.ac3", "progress process 55 60\nhang");
    AddScript("c.ac3", "progress process 95 100\nline third done");
    Start();
    ASSERT_TRUE(WaitUntil([] { return Form1->ProgressBar1->Position() == 30; }));
    Form1->Button4->Click();
    ASSERT_TRUE(WaitUntil([] { return CurrentFile == 1 && Form1->ProgressBar1->Position() == 60; }));
    EXPECT_EQ(Form1->Progress1->Position(), 160);  // moves on from the skipped file's place
    Form1->Button4->Click();
    ASSERT_TRUE(WaitUntil([] { return Worker->Finished(); }));
    EXPECT_EQ(Count(Cancelled), 2);
    EXPECT_EQ(Count(Unfinished), 2);
    EXPECT_TRUE(PaneLines().contains("third done "));
    ExpectWindowGivenBack();
    EXPECT_TRUE(RunLog());
}

TEST_F(ChildProcess, SkipOnTheLastFileFillsTheWholeRun)
{
    AddScript("a.ac3", "progress process 15 20\nhang");
    Start();
    ASSERT_TRUE(WaitUntil([] { return Form1->ProgressBar1->Position() == 20; }));
    Form1->Button4->Click();
    ASSERT_TRUE(WaitUntil([] { return Worker->Finished(); }));
    EXPECT_EQ(Count(Cancelled), 1);
    EXPECT_EQ(PaneLines().filter(QString::fromUtf8("Відмінено користувачем")).size(), 0);
    ExpectWindowGivenBack();
}

TEST_F(ChildProcess, CancelOnTheFirstOrTheLastOfThreeFiles)
{
    for (int cancelled : {0, 2}) {
        SCOPED_TRACE(cancelled);
        Form1->ClearFileListClick(nullptr);
        for (int i = 0; i < 3; ++i)
            AddScript(QString("f%1.ac3").arg(i), i == cancelled ? "progress process 5 10\nhang" : "line quick");
        Start();
        ASSERT_TRUE(WaitUntil([=] { return CurrentFile == cancelled && Form1->ProgressBar1->Position() == 10; }));
        Form1->BStop->Click();
        ASSERT_TRUE(WaitUntil([] { return Worker->Finished(); }));
        QStringList lines = PaneLines();
        EXPECT_EQ(Count(Cancelled), 1);
        EXPECT_EQ(lines.filter(QString::fromUtf8("Обробка файлу")).size(), cancelled + 1);
        EXPECT_EQ(lines.count(QString::fromUtf8("[УВАГА] Відмінено користувачем")), cancelled == 2 ? 0 : 1);
        ExpectWindowGivenBack();
    }
}

TEST_F(ChildProcess, AMissingConverterIsShownAndEndsTheRun)
{
    QFile::remove(programFolder + "eac3to/eac3to.exe");
    AddScript("a.ac3", "line never");
    AddScript("b.ac3", "line never");
    RunToEnd();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "CreateProcess");
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].type, 0x40u);
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(PaneLines().filter(QString::fromUtf8("Обробка файлу")).size(), 1);
    ExpectWindowGivenBack();
    EXPECT_EQ(Worker->ProcessId(), 0u);
    ExpectHandlesEmptied();
}

TEST_F(ChildProcess, TheConvertersInputNeverEnds)
{
    AddScript("a.ac3", "stdin-check");
    RunToEnd();
    EXPECT_TRUE(PaneLines().contains("stdin: open")) << Pane().toStdString();
}

}  // namespace

// Leaves exactly `free` file descriptors to the process until destroyed.
class FileDescriptorSqueeze {
public:
    explicit FileDescriptorSqueeze(int free)
    {
        getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System))
            highest = std::max(highest, fd.toInt());
        rlimit lower = saved_;
        lower.rlim_cur = rlim_t(highest + 64);
        setrlimit(RLIMIT_NOFILE, &lower);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers_.push_back(fd);
        for (int i = 0; i < free && !fillers_.empty(); ++i) {
            close(fillers_.back());
            fillers_.pop_back();
        }
    }
    ~FileDescriptorSqueeze()
    {
        for (int fd : fillers_) close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> fillers_;
};

TEST_F(ChildProcess, APipeThatCannotBeMadeIsShownAndEndsTheRun)
{
#if defined(__SANITIZE_ADDRESS__)
    // (built with UBSan too, whose type checks look at memory through a pipe
    // of their own: without free descriptors every check fails)
    GTEST_SKIP() << "the sanitizers' checks need descriptors of their own";
#endif
    // the worker's wake-up event takes one descriptor, each pipe two: with
    // one free the input pipe fails, with three the output pipe
    for (int free : {1, 3}) {
        SCOPED_TRACE(free);
        boxes.clear();
        delete Worker;
        Worker = nullptr;
        Form1->ClearFileListClick(nullptr);
        AddScript("a.ac3", "line never");
        {
            // hidden, so that no painting starts a thread of Qt's pool, whose
            // event loop would need descriptors too
            Form1->Hide();
            FileDescriptorSqueeze squeeze(free);
            Start();
            ASSERT_TRUE(WaitUntil([] { return Worker->Finished(); }));
        }
        ShowMainWindow();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "CreatePipe");
        EXPECT_EQ(boxes[0].type, 0x40u);
        EXPECT_FALSE(boxes[0].text.empty());
        EXPECT_TRUE(PaneLines().filter(QString::fromUtf8("Обробка файлу")).isEmpty());
        ExpectWindowGivenBack();
        ExpectHandlesEmptied();
    }
}
