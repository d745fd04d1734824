/*
 * Builds a run test's surroundings and the helpers its tests drive. SetUp gives each test a
 * program folder holding a link to the converter under eac3to/, points the application's exe name
 * into it, makes an output folder, and shows the main window with that folder filled in. Tests
 * list script files, press Start, and poll with WaitUntil, which keeps the event loop turning so
 * the worker's UI work can run. TearDown ends and deletes any worker left over. The remaining
 * helpers read back the memo pane, the run log and the main window's controls.
 */
#include "RunFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

QString U(const AnsiString& text) { return text.ToQString(); }

QString Shown(const QString& line) { return U(TranslateText(AnsiString::FromQString(line)).Text); }

QTemporaryDir ScratchDir()
{
    // Only the name made here is looked at: the folder it is made in is the
    // test's own (see hermetic.sh) and named in digits.
    for (;;) {
        QTemporaryDir dir;
        const AnsiString name = AnsiString::FromQString(QFileInfo(dir.path()).fileName());
        // A name the translation would change is rejected; its QTemporaryDir goes out of scope and
        // is removed, and the loop tries a fresh random name.
        if (TranslateText(name).Text == name) return dir;
    }
}

void RunTest::SetUp()
{
    AppTest::SetUp();
    // Both folders were made by ScratchDir when the fixture was built; an invalid one means it
    // could not be created, and the test stops here.
    ASSERT_TRUE(programDir.isValid() && workDir.isValid());
    programFolder = programDir.path() + "/";
    QDir(programFolder).mkpath("eac3to");
    // The link sits where the exe name set on the next line leads, so the program finds
    // eac3to/eac3to.exe beside itself.
    ASSERT_TRUE(QFile::link(QString(VELMORA_DIR) + "eac3to/eac3to.exe", programFolder + "eac3to/eac3to.exe"));
    Application->SetExeName(programFolder + "velmora");
    outputFolder = workDir.path() + "/out/";
    QDir().mkpath(outputFolder);
    CreateForms();
    ShowMainWindow();
    // Form1 exists only once CreateForms has run; the path keeps its trailing slash.
    Form1->Edit1->SetText(AnsiString::FromQString(outputFolder));
}

void RunTest::TearDown()
{
    if (Worker) {
        // A run still going is ended first, and deleting waits for Finished, so the worker is
        // never deleted mid-run; a timed-out wait is not reported here.
        if (!Worker->Finished()) Worker->KillConverter();
        WaitUntil([] { return Worker->Finished(); });
        delete Worker;
        Worker = nullptr;
    }
    Application->SetExeName(QString());
    AppTest::TearDown();
}

QString RunTest::AddScript(const QString& name, const QString& steps)
{
    QString path = workDir.path() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The script header line comes first, then the steps, and the file ends with a newline.
    f.write(("#eac3to-script\n" + steps + "\n").toUtf8());
    f.close();
    // Listing also enables the buttons the window enables when files are added, so Start can be
    // pressed.
    ListFile(path);
    return path;
}

void RunTest::ListFile(const QString& path)
{
    Form1->FileList->Items()->Add(AnsiString::FromQString(path));
    Form1->ClearFileList->SetEnabled(true);
    Form1->DeleteFile1->SetEnabled(true);
    Form1->BStart->SetEnabled(true);
}

bool RunTest::WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // A condition already true returns at once without pumping; otherwise each round processes
    // events for up to 5 ms, and false comes back once timeoutMs has passed.
    while (!condition()) {
        if (t.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void RunTest::Start()
{
    Form1->BStart->Click();
}

void RunTest::RunToEnd(int timeoutMs)
{
    Start();
    // A failed assertion here returns only from this helper, not from the calling test.
    ASSERT_NE(Worker, nullptr);
    ASSERT_TRUE(WaitUntil([] { return Worker->Finished(); }, timeoutMs)) << "the run did not end";
    Pump();
}

QString RunTest::Pane() const { return U(Form1->Memo1->Text()); }

QStringList RunTest::PaneLines() const
{
    QStringList lines = Pane().split("\r\n");
    // The pane ends each line with CRLF, so "a\r\nb\r\n" splits into "a", "b", "" and the trailing
    // empty entry is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

std::optional<std::string> RunTest::RunLog() const
{
    QFile f(programFolder + "Velmora-log.txt");
    // No log file gives nullopt, which tells "never written" apart from an empty log.
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll().toStdString();
}

void RunTest::ExpectWindowGivenBack()
{
    EXPECT_EQ(Form1->BStart->Caption(), A("Почати обробку"));
    EXPECT_TRUE(Form1->BStart->Enabled());
    EXPECT_FALSE(Form1->BStop->Enabled());
    EXPECT_FALSE(Form1->Button4->Enabled());
    for (TControl* c : std::initializer_list<TControl*>{
             Form1->CResample, Form1->CBitDepth, Form1->CBitRate, Form1->GroupBox5, Form1->CheckBox1,
             Form1->ClearFileList, Form1->DeleteFile1, Form1->FrameRate, Form1->FileFormat, Form1->Button2,
             Form1->Button1, Form1->Edit1, Form1->Edit2, Form1->Edit4})
        EXPECT_TRUE(c->Enabled()) << c->Name();
    EXPECT_EQ(Form1->ProgressBar1->Position(), 100);
    EXPECT_EQ(Form1->Progress1->Position(), Form1->Progress1->Max());
    EXPECT_FALSE(Worker->Running);
}
