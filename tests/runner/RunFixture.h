// A main window in a program folder of its own, with the stand-in converter
// beside it, and runs over scripted converter behaviours.
#pragma once
#include "AppFixture.h"
#include "Unit2.h"

#include <QStringList>
#include <QTemporaryDir>

// A scratch folder whose name the output translation leaves as it is: the
// converter's output echoes paths, and a random "dB" in one would come back
// as "дБ".
QTemporaryDir ScratchDir();

class RunTest : public AppTest {
public:
    // How long a wait may take before the test is taken as hung: a guard
    // against hangs, never a speed check. Under full load the worker runs at
    // nice 19 and barely gets a turn, and a sanitizer build on two busy cores
    // is slower still; speeds are measured in bench/.
    static constexpr int HangGuardMs = 300000;
    // The life of a process a converter leaves behind for the run to end:
    // longer than any wait for its end, so that a wait that sees it gone
    // knows that the run ended it, not its own time.
    static constexpr int LeftBehindLifeMs = 2 * HangGuardMs;

protected:
    void SetUp() override;
    void TearDown() override;

    // A source file that tells the stand-in what to do; listed in FileList.
    QString AddScript(const QString& name, const QString& steps);
    void ListFile(const QString& path);
    // Starts a run and waits until its worker has finished.
    void RunToEnd(int timeoutMs = HangGuardMs);
    void Start();
    bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = HangGuardMs);

    QStringList PaneLines() const;  // Memo1's lines, as UTF-8
    QString Pane() const;
    std::optional<std::string> RunLog() const;  // the bytes of Velmora-log.txt
    void ExpectWindowGivenBack();

    QTemporaryDir programDir = ScratchDir();
    QTemporaryDir workDir = ScratchDir();
    QString programFolder;  // with its closing separator
    QString outputFolder;
};

QString U(const AnsiString& text);  // 8-bit text as Qt text
// A line the converter writes as the pane shows it: translated, as any
// output is (a path echoed from a checkout under "Tracks with dB gain"
// comes back as "Доріжкаs за допомогою дБ Посилення").
QString Shown(const QString& line);
