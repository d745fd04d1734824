// The converter as a child process: its pipes, its start, the polling of its
// output and its end, the failure report and the closing of its handles.
#include "Unit1.h"
#include "Unit2.h"

#include <cstring>
#include <functional>

namespace {
constexpr DWORD ChunkSize = 1023;  // the byte after a chunk stays zero
// Each call to the pane costs the UI thread a repaint, which the converter
// waits for once the pipe is full: a burst of chunks goes in calls this big.
constexpr int BurstBytes = 64 * 1024;
// made when needed: no object of ours is destroyed under a worker at exit
AnsiString Dashes() { return AnsiString(std::string(78, '-')); }

// A closed handle's field is emptied, so no stale value is ever used again.
void CloseAndEmpty(HANDLE& handle)
{
    CloseHandle(handle);
    handle = nullptr;
}

void ShowInPane(const AnsiString& text)
{
    if (text.IsEmpty()) return;
    TThread::Synchronize([&] {
        AppendText(Form1->Memo1, text);
        ScrollToEnd(Form1->Memo1);
    });
}
}  // namespace

bool Eac3to::CreatePipes()
{
    PipeAttributes.nLength = sizeof(SECURITY_ATTRIBUTES);
    PipeAttributes.lpSecurityDescriptor = nullptr;
    PipeAttributes.bInheritHandle = TRUE;
    if (!CreatePipe(&StdInRead, &StdInWrite, &PipeAttributes, 0)) {
        ShowLastError("CreatePipe");
        return false;
    }
    if (!CreatePipe(&StdOutRead, &StdOutWrite, &PipeAttributes, 0)) {
        ShowLastError("CreatePipe");
        CloseAndEmpty(StdInRead);
        CloseAndEmpty(StdInWrite);
        return false;
    }
    GetStartupInfoA(&StartupInfo);
    StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    StartupInfo.wShowWindow = SW_HIDE;
    StartupInfo.hStdOutput = StdOutWrite;
    StartupInfo.hStdError = StdOutWrite;
    StartupInfo.hStdInput = StdInRead;
    return true;
}

bool Eac3to::StartConverter(AnsiString commandLine)
{
    std::string line = commandLine.str();
    PROCESS_INFORMATION started{};
    bool created;
    {
        std::lock_guard lock(ChildLock);
        created = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                                 &StartupInfo, &started);
        if (created) {
            ProcessInfo.hProcess = started.hProcess;
            ProcessInfo.hThread = started.hThread;
            ProcessInfo.dwThreadId = started.dwThreadId;
            SetProcessId(started.dwProcessId);
            if (ConverterEnded) KillProcessById(started.dwProcessId);  // the close was allowed meanwhile
        }
    }
    if (!created) {
        ShowLastError("CreateProcess");
        CloseAndEmpty(StdInRead);
        CloseAndEmpty(StdOutWrite);
        CloseAndEmpty(StdOutRead);
        CloseAndEmpty(StdInWrite);
        return false;
    }

    ExitCode = 0;
    std::memset(Buffer, 0, sizeof Buffer);
    Synchronize([] { Form1->ProgressBar1->SetPosition(0); });
    return true;
}

void Eac3to::PollConverter()
{
    ResetEvent(Wake);
    for (;;) {
        if (Requested() && ProcessId() != 0) {
            bool cancel = CancelAll, skip = SkipFile;
            Synchronize([&] {
                int count = Form1->FileList->Items()->Count();
                bool last = count == 1 || CurrentFile == count - 1;
                if (cancel) Form1->Progress1->SetPosition(Form1->Progress1->Max());
                if (skip && last) Form1->Progress1->SetPosition(Form1->Progress1->Max());
            });
            KillProcessById(ProcessId());
            Synchronize([] {
                AddLine(Form1->Memo1, "[УВАГА] Обробку файлу було скасовано користувачем.");
                AddLine(Form1->Memo1, "[УВАГА] Обробку файлу не було завершено, тому він може бути з помилками.");
                ScrollToEnd(Form1->Memo1);
            });
            return;
        }

        // A converter may end with the still-active code itself: the layer
        // knows it has ended all the same. Its end is asked first, so one
        // that ends between the two looks is not taken for that case.
        bool ended = WaitForSingleObject(ProcessInfo.hProcess, 0) == WAIT_OBJECT_0;
        GetExitCodeProcess(ProcessInfo.hProcess, &ExitCode);
        ended = ended || ExitCode != STILL_ACTIVE;
        if (ended) {
            // Its end and its last output often come at once: that output's
            // progress numbers count before the file is judged, and its text
            // follows the failure report, as output drained after the end does.
            AnsiString last;
            HeldOutput = &last;
            Drain();
            HeldOutput = nullptr;
            int bar = 0;
            if (ExitCode != 0 && !SkipFile && !CancelAll)
                Synchronize([&] { bar = Form1->ProgressBar1->Position(); });
            if (!(ExitCode == 0 || SkipFile || CancelAll || bar > 98)) FailureReport();
            ShowInPane(last);
            return;
        }

        PeekNamedPipe(StdOutRead, Buffer, ChunkSize, &BytesRead, &TotalWaiting, nullptr);
        if (BytesRead == 0) {
            // Nothing to do: sleep until output comes, the converter ends, or
            // the user asks for a skip or a cancel.
            HANDLE waitFor[] = {StdOutRead, ProcessInfo.hProcess, Wake};
            WaitForMultipleObjects(3, waitFor, FALSE, INFINITE);
            continue;
        }
        // The pipe is emptied before the next look at the requests and the
        // end; a request stops the reading, so no flood can hold it off.
        while (BytesRead != 0 && !Requested()) {
            std::memset(Buffer, 0, sizeof Buffer);
            ReadWaiting(TotalWaiting, [this](DWORD) { return Requested(); });
            PeekNamedPipe(StdOutRead, Buffer, ChunkSize, &BytesRead, &TotalWaiting, nullptr);
        }
    }
}

bool Eac3to::Requested() const
{
    return SkipFile || CancelAll;
}

DWORD Eac3to::ReadWaiting(DWORD totalWaiting, const std::function<bool(DWORD taken)>& stop)
{
    if (totalWaiting <= ChunkSize) {
        ReadFile(StdOutRead, Buffer, ChunkSize, &BytesRead, nullptr);
        HandOn();
        return BytesRead;
    }
    AnsiString burst;
    DWORD taken = 0;
    for (;;) {
        ReadFile(StdOutRead, Buffer, ChunkSize, &BytesRead, nullptr);
        taken += BytesRead;
        burst += TranslateOutput(AnsiString(Buffer));  // each chunk up to its first zero byte
        std::memset(Buffer, 0, sizeof Buffer);
        DWORD left = 0;
        PeekNamedPipe(StdOutRead, nullptr, 0, nullptr, &left, nullptr);
        const bool last = BytesRead != ChunkSize || left == 0 || stop(taken);
        if (last || burst.Length() >= BurstBytes) {
            Show(burst);
            burst = AnsiString();
        }
        if (last) return taken;
    }
}

void Eac3to::HandOn()
{
    Show(TranslateOutput(AnsiString(Buffer)));  // up to the first zero byte
}

void Eac3to::Show(const AnsiString& text)
{
    if (HeldOutput)
        *HeldOutput += text;
    else
        ShowInPane(text);
}

// A converter that ends without writing its log (it crashed, or never began)
// must not have the previous file's log shown as its own: the old one goes
// before it starts, and one that won't go is never shown.
void Eac3to::ForgetOldLog()
{
    OldLogStays = !DeleteFileA(ConverterLogName().c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND;
}

void Eac3to::FailureReport()
{
    AnsiString logName = ConverterLogName();
    Synchronize([&] {
        AddLine(Form1->Memo1, "[ПОМИЛКА] Помилка при обробці файлу");
        AddLine(Form1->Memo1, "Оригінальний лог eac3to:");
        AddLine(Form1->Memo1, Dashes());
        Form1->ProgressBar1->SetPosition(100);
        Form1->Progress1->SetPosition(CurrentFile * 100 + 100);
        Form1->Memo2->Clear();
        bool loaded = false;
        try {
            if (!OldLogStays) {
                Form1->Memo2->Lines()->LoadFromFile(logName);
                loaded = true;
            }
        } catch (const Exception&) {
        }
        // the report says so where the log would stand, and the run goes on
        if (!loaded) Form1->Memo2->SetText("[ПОМИЛКА] Не вдалося прочитати лог eac3to: " + logName + "\r\n");
        AppendText(Form1->Memo1, Form1->Memo2->Text());
        AddLine(Form1->Memo1, Dashes() + "\r\n");
        ScrollToEnd(Form1->Memo1);
    });
}

void Eac3to::Drain()
{
    // Once the converter has ended, all it wrote is in the pipe: the drain
    // takes that much. A process it left behind that goes on writing could
    // otherwise keep the pipe from ever being empty. A request that comes
    // meanwhile ends the drain too.
    const bool requested = Requested();
    PeekNamedPipe(StdOutRead, Buffer, ChunkSize, &BytesRead, &TotalWaiting, nullptr);
    const DWORD held = TotalWaiting;
    const auto done = [&](DWORD taken) { return taken >= held || (!requested && Requested()); };
    DWORD taken = 0;
    while (BytesRead != 0 && !done(taken)) {
        std::memset(Buffer, 0, sizeof Buffer);
        taken += ReadWaiting(TotalWaiting, [&](DWORD more) { return done(taken + more); });
        PeekNamedPipe(StdOutRead, Buffer, ChunkSize, &BytesRead, &TotalWaiting, nullptr);
    }
}

void Eac3to::CloseFileHandles()
{
    std::lock_guard lock(ChildLock);
    CloseAndEmpty(ProcessInfo.hThread);
    CloseAndEmpty(ProcessInfo.hProcess);
    CloseAndEmpty(StdInRead);
    CloseAndEmpty(StdOutWrite);
    CloseAndEmpty(StdOutRead);
    CloseAndEmpty(StdInWrite);
    SetProcessId(0);
}
