/*
 * Sets up the real main window in-process for benchmarks. It makes temporary program and work
 * folders, links the converter into the program folder, and sends message boxes to stderr with an
 * automatic OK. RunToEnd presses Start and spins a local event loop on a precise timer until the
 * worker finishes or time runs out. The destructor kills an unfinished converter, then frees the
 * worker and forms and resets the globals and hooks. Timing and summary helpers print the figures.
 */
#include "BenchSupport.h"

#include "Forms.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "CodePage.h"
#include "CommandLineArgs.h"
#include "windows.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <sys/resource.h>

BenchProgram::BenchProgram()
{
    // Every box is answered IDOK without blocking, so no run waits for a user.
    win::SetMessageBoxHook([](HWND, const std::string& text, const std::string& caption, UINT) {
        std::fprintf(stderr, "message box: %s: %s\n", caption.c_str(), text.c_str());
        return IDOK;
    });
    programFolder_ = programDir_.path() + "/";
    QDir(programFolder_).mkpath("eac3to");
    // A symbolic link, not a copy, placed under eac3to/ in the folder that holds the exe name set
    // below.
    QFile::link(QString(VELMORA_DIR) + "eac3to/eac3to.exe", programFolder_ + "eac3to/eac3to.exe");
    outputFolder_ = workDir_.path() + "/out/";
    QDir().mkpath(outputFolder_);
    Application->Initialize();
    Application->SetTitle("Eac3to Velmora");
    Application->SetExeName(programFolder_ + "velmora");
    Application->CreateForm(&Form1);
    Application->CreateForm(&Form3);
    Form1->Show();
    // The window is activated and pending events are processed once before the output folder is
    // filled in.
    QApplication::setActiveWindow(Form1->Window());
    QApplication::processEvents();
    // outputFolder_ ends in '/', the same form Button2Click gives the output folder.
    Form1->Edit1->SetText(AnsiString::FromQString(outputFolder_));
}

BenchProgram::~BenchProgram()
{
    if (Worker) {
        // A converter still running is killed before its worker is deleted.
        if (!Worker->Finished()) Worker->KillConverter();
        delete Worker;
        Worker = nullptr;
    }
    Application->DestroyForms();
    // Cleared explicitly so no later code can reach the destroyed forms through these pointers.
    Form1 = nullptr;
    Form3 = nullptr;
    Application->SetExeName(QString());
    win::SetMessageBoxHook(nullptr);
}

QString BenchProgram::AddScript(const QString& name, const QString& steps)
{
    QString path = workDir_.path() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(("#eac3to-script\n" + steps + "\n").toUtf8());
    f.close();
    Form1->FileList->Items()->Add(AnsiString::FromQString(path));
    // Start is enabled directly, as adding a file through the window would do.
    Form1->BStart->SetEnabled(true);
    return path;
}

void BenchProgram::ClearList()
{
    Form1->FileList->Items()->Clear();
}

double BenchProgram::RunToEnd(int pollMs, int timeoutMs, const std::function<void()>& eachPoll)
{
    const double start = WallSeconds();
    Form1->BStart->Click();
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (eachPoll) eachPoll();
        // The loop also ends when there is no worker, so a click that started nothing does not
        // wait out the whole timeout.
        if (!Worker || Worker->Finished() || WallSeconds() - start > timeoutMs / 1000.0) loop.quit();
    });
    poll.start(pollMs);
    loop.exec();
    const double seconds = WallSeconds() - start;
    // A run that hit the timeout is reported, but its elapsed time is still returned.
    if (!Worker || !Worker->Finished()) std::fprintf(stderr, "the run did not end in time\n");
    return seconds;
}

std::vector<std::string> BenchProgram::ConverterArguments(const QString& source) const
{
    // Built from the window's current controls: Edit1 as the output folder, Edit4, the fixed WAVs,
    // and the option line in Edit2.
    AnsiString line = ConverterCommandLine(AnsiString::FromQString(source), Form1->Edit1->Text(),
                                           Form1->Edit4->Text(), "WAVs", Form1->Edit2->Text());
    std::vector<std::string> args = win::SplitCommandLine(line.view());
    // Splitting happens on the ANSI line, and each piece is converted to UTF-8 afterwards.
    for (std::string& arg : args) arg = win::AnsiToUtf8(arg);
    return args;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // tv_usec is in microseconds, so 1 s plus 250000 µs gives 1.25.
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double WallSeconds()
{
    using namespace std::chrono;
    // Only differences between these readings mean anything, since the steady clock's epoch is
    // arbitrary.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Summary(const std::string& benchmark, const std::string& figure, const std::string& value,
             const std::string& goal, bool met)
{
    std::printf("SUMMARY\t%s\t%s\t%s\t%s\t%s\n", benchmark.c_str(), figure.c_str(), value.c_str(), goal.c_str(),
                goal.empty() ? "-" : met ? "met" : "MISSED");
    std::fflush(stdout);
}

std::string Fixed(double value, int decimals)
{
    std::ostringstream s;
    // Fixed notation makes precision count decimals, so Fixed(1.23456, 3) gives "1.235".
    s.setf(std::ios::fixed);
    s.precision(decimals);
    s << value;
    return s.str();
}
