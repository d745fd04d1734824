// The conversion runner: the worker Eac3to, the translation of the
// converter's output and the process routines.
#pragma once
#include "ProcessRoutines.h"
#include "StdCtrls.h"
#include "Thread.h"
#include "TranslateText.h"
#include "windows.h"

#include <atomic>
#include <functional>
#include <mutex>

class Eac3to : public TThread {
public:
    std::atomic<bool> SkipFile;
    std::atomic<bool> CancelAll;
    std::atomic<bool> Running;
    STARTUPINFOA StartupInfo{};
    SECURITY_ATTRIBUTES PipeAttributes{};
    PROCESS_INFORMATION ProcessInfo{};
    HANDLE StdInRead = nullptr;
    HANDLE StdOutWrite = nullptr;
    HANDLE StdOutRead = nullptr;
    HANDLE StdInWrite = nullptr;

    explicit Eac3to(bool CreateSuspended);
    ~Eac3to() override;

    // The converter's process id, read and written whole; 0 while no
    // converter of this worker is open.
    DWORD ProcessId() const;
    // The UI thread's skip and cancel requests: the flag, then a wake-up of
    // a poll loop that is waiting for the converter.
    void RequestSkip();
    void RequestCancel();
    // Ends the converter, if one is open, in step with the worker's start of
    // a converter and closing of its handles, so that the id passed on is
    // always the converter's; a converter started later is ended at once.
    void KillConverter();

protected:
    void Execute() override;

private:
    // one file: pipes, start, polling, drain (false: the run ends here)
    bool CreatePipes();
    bool StartConverter(AnsiString commandLine);
    void PollConverter();
    // A skip or cancel request is pending.
    bool Requested() const;
    // Reads what the peek found waiting, as one chunk or chunk after chunk,
    // handing each on; stop(bytes taken so far) ends it early. The bytes taken.
    DWORD ReadWaiting(DWORD totalWaiting, const std::function<bool(DWORD taken)>& stop);
    void HandOn();
    // Translated output into the pane, or into HeldOutput while one is set.
    void Show(const AnsiString& text);
    void ForgetOldLog();
    void FailureReport();
    void Drain();
    void CloseFileHandles();
    void EndSteps();
    void SetProcessId(DWORD id);

    char Buffer[1024];
    DWORD BytesRead = 0;
    DWORD TotalWaiting = 0;
    DWORD ExitCode = 0;
    AnsiString Extension;
    bool OldLogStays = false;  // a log.txt from before this file's converter could not be removed
    HANDLE Wake = nullptr;  // set by a skip or cancel request
    AnsiString* HeldOutput = nullptr;  // output drained at the converter's end waits here for its judgement
    // The converter's start and the storing of its id, and the closing of its
    // handles, against the reading of the id for a kill.
    std::mutex ChildLock;
    bool ConverterEnded = false;  // under ChildLock: KillConverter has been called
};

// Index of the file being processed; only the worker changes it, others
// (the window tests) may watch it.
extern std::atomic<int> CurrentFile;

// One chunk of the converter's output as the pane shows it; moves both bars
// for every progress fragment it holds.
AnsiString TranslateOutput(AnsiString Chunk);

// The output pane's three ways of writing, always at its end.
void AddLine(TMemo* memo, const AnsiString& line);
void AppendText(TMemo* memo, const AnsiString& text);
void ScrollToEnd(TMemo* memo);

// The program's own folder, with its closing separator; *lossy tells that the
// code page could not hold its name.
AnsiString ProgramFolder(bool* lossy = nullptr);
// The converter's log in the program folder, which every command line names.
AnsiString ConverterLogName();
// The command line of one file.
AnsiString ConverterCommandLine(const AnsiString& input, const AnsiString& folder, const AnsiString& suffix,
                                const AnsiString& extension, const AnsiString& options);
