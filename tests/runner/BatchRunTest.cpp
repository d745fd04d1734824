// A run over the list: the window's lock, the command line of each file, the
// file loop and the end steps with the run log.
#include "RunFixture.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <functional>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// few progress lines: a chunk never cuts one of them
const QString QuickFile = "progress process 45 50\nline Writing WAVs...\nprogress process 95 100\nline Done.";

class BatchRun : public RunTest {};

TEST_F(BatchRun, ThreeFilesOneAfterAnother)
{
    QString a = AddScript("a.ac3", QuickFile), b = AddScript("b.ac3", QuickFile), c = AddScript("c.ac3", QuickFile);
    std::vector<int> wholeRun;
    auto* bar = static_cast<QProgressBar*>(Form1->Progress1->Widget());
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { wholeRun.push_back(v); });
    bool lockedWhileRunning = false;
    auto* stop = static_cast<QPushButton*>(Form1->BStop->Widget());
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        if (v == 150) lockedWhileRunning = stop->isEnabled() && !Form1->Button1->Enabled() &&
                                           !Form1->Edit2->Enabled() && Form1->FileList->Enabled() &&
                                           Form1->BStart->Caption() == A("Йде кодування");
    });
    RunToEnd();

    EXPECT_EQ(Form1->Progress1->Max(), 300);
    EXPECT_EQ(CurrentFile, 3);
    for (int mark : {50, 150, 250}) EXPECT_NE(std::find(wholeRun.begin(), wholeRun.end(), mark), wholeRun.end()) << mark;
    EXPECT_TRUE(lockedWhileRunning);
    QStringList notices = PaneLines().filter(QString::fromUtf8("[УВАГА] Обробка файлу - "));
    EXPECT_EQ(notices, (QStringList{QString::fromUtf8("[УВАГА] Обробка файлу - ") + a,
                                    QString::fromUtf8("[УВАГА] Обробка файлу - ") + b,
                                    QString::fromUtf8("[УВАГА] Обробка файлу - ") + c}));
    EXPECT_EQ(PaneLines().filter(QString::fromUtf8("Готово.")).size(), 3);
    ExpectWindowGivenBack();
    std::optional<std::string> log = RunLog();
    ASSERT_TRUE(log);
    EXPECT_EQ(*log, Form1->Memo1->Text().str());  // the pane's bytes, nothing added
    EXPECT_NE(log->find("\r\n"), std::string::npos);
    EXPECT_NE(log->find(A("Обробка").str()), std::string::npos);  // code page 1251
}

TEST_F(BatchRun, TheFrameRateGroupComesBackOnlyWithItsBox)
{
    AddScript("a.ac3", QuickFile);
    RunToEnd();
    for (TControl* c : std::initializer_list<TControl*>{Form1->GroupBox1, Form1->CFPS1, Form1->CFPS2, Form1->Label2, Form1->Label3})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_TRUE(Form1->FrameRate->Enabled());

    Form1->FrameRate->SetChecked(true);
    RunToEnd();
    for (TControl* c : std::initializer_list<TControl*>{Form1->GroupBox1, Form1->CFPS1, Form1->CFPS2, Form1->Label2, Form1->Label3})
        EXPECT_TRUE(c->Enabled()) << c->Name();
}

TEST_F(BatchRun, TheRunLogIsReplacedOrLeftByTheSecondRun)
{
    AddScript("a.ac3", "line first run");
    RunToEnd();
    std::optional<std::string> first = RunLog();
    ASSERT_TRUE(first);

    Form1->ClearFileListClick(nullptr);
    AddScript("b.ac3", "line second run");
    RunToEnd();
    std::optional<std::string> second = RunLog();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, Form1->Memo1->Text().str());
    EXPECT_EQ(second->find("first run"), std::string::npos);

    Form1->CheckBox2->SetChecked(false);
    RunToEnd();
    EXPECT_EQ(RunLog(), second);
}

// Whatever stands in the run log's place, the run ends as usual, and the
// pane says the log was not written.
TEST_F(BatchRun, ARunLogThatCannotBeWrittenIsSaidInThePane)
{
    const QString runLog = programFolder + "Velmora-log.txt";
    const struct {
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        // unwritable even for root
        {"a folder", [&] { return QDir().mkdir(runLog); }},
        // no one reads it: opening it to write would wait for ever
        {"a named pipe", [&] { return ::mkfifo(runLog.toLocal8Bit().constData(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form1->ClearFileListClick(nullptr);
        AddScript("a.ac3", "line fine");
        ASSERT_TRUE(c.make());
        ASSERT_NO_FATAL_FAILURE(RunToEnd());
        ExpectWindowGivenBack();
        EXPECT_TRUE(boxes.empty());
        const QStringList lines = PaneLines();
        EXPECT_EQ(lines.filter("fine").size(), 1);
        // a line of its own, last
        EXPECT_TRUE(Pane().endsWith(QString::fromUtf8("\r\n[ПОМИЛКА] Не вдалося записати лог обробки: ") + runLog + "\r\n"))
            << Pane().toStdString();
        QDir().rmdir(runLog);
        QFile::remove(runLog);
    }
}

// The disk fills up while the run log is written (a file size limit makes
// it so): the previous run's log stays whole, the pane says so, and the
// window is given back.
TEST_F(BatchRun, ARunLogThatFailsPartWayKeepsThePreviousOne)
{
    // whole lines of 79 characters and CR LF
    AddScript("a.ac3", "flood " + QString::number(81 * 1300));
    RunToEnd();
    const std::optional<std::string> previous = RunLog();
    ASSERT_TRUE(previous);
    ASSERT_GT(previous->size(), 100000u);

    Form1->ClearFileListClick(nullptr);
    AddScript("b.ac3", "flood " + QString::number(81 * 2500));
    struct sigaction ignore {}, was {};
    ignore.sa_handler = SIG_IGN;  // past the limit a write fails instead of ending the process
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &was), 0);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limit = before;
    limit.rlim_cur = 150000;  // the converter's own files are far smaller
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    RunToEnd();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    ::sigaction(SIGXFSZ, &was, nullptr);

    ExpectWindowGivenBack();
    EXPECT_TRUE(Pane().endsWith(QString::fromUtf8("\r\n[ПОМИЛКА] Не вдалося записати лог обробки: ") + programFolder +
                                "Velmora-log.txt\r\n"))
        << Pane().right(200).toStdString();
    const std::optional<std::string> kept = RunLog();
    EXPECT_TRUE(kept == previous) << "the previous run log was not kept whole: " << (kept ? kept->size() : 0)
                                  << " bytes of " << previous->size();
    EXPECT_EQ(QDir(programFolder).entryList(QDir::Files | QDir::Hidden).filter("Velmora-log"),
              QStringList{"Velmora-log.txt"});
}

TEST_F(BatchRun, TheConverterGetsEachPathWhole)
{
    QString odd = QString::fromUtf8("a \"quoted\" name \\ and Доріжка.ac3");
    AddScript(odd, "echo-args");
    Form1->Edit2->SetText(" -no2ndpass");
    Form1->FileFormat->SetItemIndex(1);  // "WAVs" would be translated in the pane
    Form1->Edit4->SetText(A(" (Encoded)"));
    RunToEnd();
    QString input = workDir.path() + "/" + odd;
    QString output = outputFolder + QString::fromUtf8("a \"quoted\" name \\ and Доріжка (Encoded).wav");
    QStringList lines = PaneLines();
    EXPECT_TRUE(lines.contains(Shown("arg[0]=" + programFolder + "eac3to/eac3to.exe"))) << Pane().toStdString();
    EXPECT_TRUE(lines.contains(Shown("arg[1]=" + input)));
    EXPECT_TRUE(lines.contains(Shown("arg[2]=" + output))) << Pane().toStdString();
    EXPECT_TRUE(lines.contains("arg[3]=-no2ndpass"));
    EXPECT_TRUE(lines.contains("arg[4]=-progressnumbers"));
    EXPECT_TRUE(lines.contains(Shown("arg[5]=-log=" + programFolder + "log.txt")));
}

// The program stands in a folder of its own inside the fixture's, named
// `name`; a program at `decoy` would be what a misread name starts.
class ProgramFolder : public BatchRun {
protected:
    void MoveProgramTo(const QString& name)
    {
        const QString folder = programFolder + name + "/";
        ASSERT_TRUE(QDir().mkpath(folder + "eac3to"));
        ASSERT_TRUE(QFile::link(QString(VELMORA_DIR) + "eac3to/eac3to.exe", folder + "eac3to/eac3to.exe"));
        Application->SetExeName(folder + "velmora");
        moved = folder;
    }
    QString moved;
};

TEST_F(ProgramFolder, MayHoldAQuote)
{
    MoveProgramTo("p\" q");
    // what the name split at its quote would run
    QFile decoy(programFolder + "p");
    ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    decoy.write("#!/bin/sh\necho another program\n");
    decoy.close();
    decoy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AddScript("a.ac3", "echo-args\nexit 1");
    Form1->CheckBox2->SetChecked(true);
    RunToEnd();
    QStringList lines = PaneLines();
    EXPECT_FALSE(Pane().contains("another program"));
    EXPECT_TRUE(lines.contains(Shown("arg[0]=" + moved + "eac3to/eac3to.exe"))) << Pane().toStdString();
    EXPECT_TRUE(Pane().contains(Shown("=-log=" + moved + "log.txt") + "\r\n"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(QFile::exists(moved + "Velmora-log.txt"));
    ExpectWindowGivenBack();
}

// A name the code page can't hold would name another folder, its
// characters made '?': one of that name, with a converter in it, must stay
// untouched, and nothing runs.
TEST_F(ProgramFolder, ThatTheCodePageCannotHoldRunsNothing)
{
    const QString other = programFolder + QString::fromUtf8("Доріжка \?\?/");
    ASSERT_TRUE(QDir().mkpath(other + "eac3to"));
    ASSERT_TRUE(QFile::link(QString(VELMORA_DIR) + "eac3to/eac3to.exe", other + "eac3to/eac3to.exe"));
    MoveProgramTo(QString::fromUtf8("Доріжка 日本"));
    AddScript("a.ac3", "line converted");
    AddScript("b.ac3", "line converted");
    Form1->CheckBox2->SetChecked(true);
    RunToEnd();
    QStringList lines = PaneLines();
    ASSERT_EQ(lines.size(), 1) << Pane().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("[ПОМИЛКА] Шлях до теки програми містить символи поза кодовою сторінкою 1251")));
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8("Доріжка \?\?/")));
    for (const QString& folder : {other, moved})
        for (const char* log : {"log.txt", "Velmora-log.txt"}) EXPECT_FALSE(QFile::exists(folder + log)) << folder.toStdString() << log;
    EXPECT_TRUE(boxes.empty());
    ExpectWindowGivenBack();
}

struct NameCase {
    const char* name;
    const char* input;
    const char* folder;
    const char* options;
    const char* expected;  // with {P} for the program folder
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public RunTest, public testing::WithParamInterface<NameCase> {};

TEST_P(CommandLine, IsComposedAsTheConverterExpects)
{
    const NameCase& c = GetParam();
    // the program's texts are 8-bit: the folder in code page 1251
    std::string expected = c.expected, folder = AnsiString::FromQString(programFolder).str();
    for (size_t at = 0; (at = expected.find("{P}", at)) != std::string::npos; at += folder.size())
        expected.replace(at, 3, folder);
    AnsiString line = ConverterCommandLine(c.input, c.folder, " (Encoded)", "WAVs", c.options);
    EXPECT_EQ(line.str(), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, CommandLine, testing::Values(
    NameCase{"Ac3", "/in/track.ac3", "/out/", "",
             "\"{P}eac3to/eac3to.exe\" \"/in/track.ac3\" \"/out/track (Encoded).WAVs\" -progressnumbers -log=\"{P}log.txt\""},
    NameCase{"Flac", "/in/track.flac", "/out/", "",
             "\"{P}eac3to/eac3to.exe\" \"/in/track.flac\" \"/out/track. (Encoded).WAVs\" -progressnumbers -log=\"{P}log.txt\""},
    NameCase{"Dtshd", "/in/track.dtshd", "/out/", "",
             "\"{P}eac3to/eac3to.exe\" \"/in/track.dtshd\" \"/out/track.d (Encoded).WAVs\" -progressnumbers -log=\"{P}log.txt\""},
    NameCase{"FourCharacters", "/in/a.ac", "/out/", "",
             "\"{P}eac3to/eac3to.exe\" \"/in/a.ac\" \"/out/ (Encoded).WAVs\" -progressnumbers -log=\"{P}log.txt\""},
    NameCase{"FolderWithoutSeparator", "/in/track.ac3", "/out", "",
             "\"{P}eac3to/eac3to.exe\" \"/in/track.ac3\" \"/outtrack (Encoded).WAVs\" -progressnumbers -log=\"{P}log.txt\""},
    NameCase{"Options", "/in/track.ac3", "/out/", " -resampleTo44100 -down16",
             "\"{P}eac3to/eac3to.exe\" \"/in/track.ac3\" \"/out/track (Encoded).WAVs\" -resampleTo44100 -down16 -progressnumbers -log=\"{P}log.txt\""},
    NameCase{"HandTypedWithoutBlank", "/in/track.ac3", "/out/", "-384",
             "\"{P}eac3to/eac3to.exe\" \"/in/track.ac3\" \"/out/track (Encoded).WAVs\"-384 -progressnumbers -log=\"{P}log.txt\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
