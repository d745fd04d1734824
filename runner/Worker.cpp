// The worker and the batch run.
#include "Unit1.h"
#include "Unit2.h"

#include "Forms.h"

#include <atomic>

std::atomic<int> CurrentFile = 0;

AnsiString ProgramFolder(bool* lossy)
{
    AnsiString exe = Application->ExeName(lossy);
    return exe.SubString(1, exe.LastDelimiter("/"));
}

AnsiString ConverterLogName()
{
    return ProgramFolder() + "log.txt";
}

// Builds the parts in this order: the quoted converter path, the quoted input, the quoted output,
// then the options glued on with no blank of their own (so they must begin with one, as " -448
// ..." does), then the progress-numbers switch and the quoted log name.
AnsiString ConverterCommandLine(const AnsiString& input, const AnsiString& folder, const AnsiString& suffix,
                                const AnsiString& extension, const AnsiString& options)
{
    // Keeps the name after the last '/', e.g. /in/a/one.ac3 gives one.ac3.
    AnsiString name = input.SubString(input.LastDelimiter("/") + 1, input.Length());
    // Drops the last four characters, which fits a dot and three letters: one.ac3 gives one, but
    // track.flac gives track. with its dot kept.
    AnsiString base = name.SubString(1, name.Length() - 4);
    // The folder is joined as typed, so it needs its own closing separator, e.g. /out/ + one + _x
    // + . + wav gives /out/one_x.wav.
    AnsiString output = folder + base + suffix + "." + extension;
    // each path quoted so that the converter's argument splitting gives it back whole
    return AnsiString(win::QuoteArgument((ProgramFolder() + "eac3to/eac3to.exe").view())) + " " +
           AnsiString(win::QuoteArgument(input.view())) + " " +
           AnsiString(win::QuoteArgument(output.view())) +
           options +
           " -progressnumbers " +
           "-log=" + AnsiString(win::QuoteArgument(ConverterLogName().view()));
}

// Wake is a manual-reset event that starts unsignalled, so once a skip or cancel sets it, it stays
// set for every later wait until something resets it.
Eac3to::Eac3to(bool CreateSuspended) : TThread(CreateSuspended)
{
    SkipFile = false;
    CancelAll = false;
    Running = true;
    Wake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

// The converter is killed before the thread is waited for, so a worker waiting on it can finish;
// Wake is closed only after WaitFor, since the worker may still use it until then.
Eac3to::~Eac3to()
{
    if (ProcessId() != 0) KillConverter();
    Terminate();
    WaitFor();
    if (Wake) CloseHandle(Wake);
}

// atomic_ref lets the UI thread read the id inside ProcessInfo while the worker stores it, with no
// torn value.
DWORD Eac3to::ProcessId() const
{
    return std::atomic_ref<const DWORD>(ProcessInfo.dwProcessId).load();
}

void Eac3to::SetProcessId(DWORD id)
{
    std::atomic_ref<DWORD>(ProcessInfo.dwProcessId).store(id);
}

void Eac3to::RequestSkip()
{
    SkipFile = true;
    SetEvent(Wake);
}

void Eac3to::RequestCancel()
{
    CancelAll = true;
    SetEvent(Wake);
}

void Eac3to::KillConverter()
{
    std::lock_guard lock(ChildLock);
    ConverterEnded = true;  // one that starts after this is ended at once
    if (DWORD id = ProcessId()) KillProcessById(id);
}

// Runs the whole batch on the worker thread; every read or change of Form1 goes through
// Synchronize, so the UI thread performs it.
void Eac3to::Execute()
{
    Synchronize([] {
        Form1->BStart->SetEnabled(false);
        Form1->BStart->SetCaption("Йде кодування");
        Form1->BStop->SetEnabled(true);
        Form1->Button4->SetEnabled(true);
        for (TControl* c : std::initializer_list<TControl*>{
                 Form1->GroupBox1, Form1->CFPS1, Form1->CFPS2, Form1->Label2, Form1->Label3, Form1->CResample,
                 Form1->CBitDepth, Form1->CBitRate, Form1->GroupBox5, Form1->CheckBox1, Form1->ClearFileList,
                 Form1->DeleteFile1, Form1->FrameRate, Form1->FileFormat, Form1->Button2, Form1->Button1,
                 Form1->Edit1, Form1->Edit2, Form1->Edit4})
            c->SetEnabled(false);
    });
    CurrentFile = 0;
    // The overall bar gives 100 steps to each file, e.g. three entries give a maximum of 300.
    Synchronize([] { Form1->Progress1->SetMax(Form1->FileList->Items()->Count() * 100); });
    int format = 0;
    Synchronize([&] { format = Form1->FileFormat->ItemIndex(); });
    // Index 0 gives WAVs, 1 gives wav and 2 gives ac3; any other index leaves the extension empty,
    // so output names end in a bare dot.
    Extension = format == 0 ? "WAVs" : format == 1 ? "wav" : format == 2 ? "ac3" : "";

    // A folder whose name the code page can't hold would be another folder
    // (its characters become '?'): no converter runs and no log is written
    // from one.
    bool lossy = false;
    const AnsiString folder = ProgramFolder(&lossy);
    if (lossy) {
        Synchronize([&] {
            AddLine(Form1->Memo1, "[ПОМИЛКА] Шлях до теки програми містить символи поза кодовою сторінкою 1251, "
                                  "тому файли не оброблено і лог не збережено. Перенесіть програму до іншої теки: " +
                                      folder);
            ScrollToEnd(Form1->Memo1);
        });
        EndSteps();
        return;
    }

    // The list's count is read again before each file; passes counts the files begun and bounds
    // the loop by that count.
    for (int passes = 0;; ++passes) {
        int count = 0;
        Synchronize([&] { count = Form1->FileList->Items()->Count(); });
        if (passes >= count) break;

        // Checked before each file, so a cancel requested during a file ends the batch once that
        // file is done, with the overall bar filled.
        if (CancelAll) {
            Synchronize([] {
                Form1->Progress1->SetPosition(Form1->Progress1->Max());
                AddLine(Form1->Memo1, "[УВАГА] Відмінено користувачем");
                ScrollToEnd(Form1->Memo1);
            });
            break;
        }

        AnsiString input, folder, suffix, options;
        Synchronize([&] { input = Form1->FileList->Items()->Strings(CurrentFile); });
        Synchronize([&] { folder = Form1->Edit1->Text(); });
        Synchronize([&] { suffix = Form1->Edit4->Text(); });
        Synchronize([&] { options = Form1->Edit2->Text(); });
        AnsiString commandLine = ConverterCommandLine(input, folder, suffix, Extension, options);

        // A failure to create the pipes or to start the converter ends the whole batch, not just
        // this file, and EndSteps still runs.
        if (!CreatePipes()) break;
        Synchronize([&] {
            AddLine(Form1->Memo1, "[УВАГА] Обробка файлу - " + input);
            ScrollToEnd(Form1->Memo1);
        });
        ForgetOldLog();
        if (!StartConverter(commandLine)) break;
        PollConverter();
        Drain();

        // Cleared after each file, so a skip applies only to the file during which it was
        // requested.
        SkipFile = false;
        CloseFileHandles();
        // Advanced only after a file has gone through all its steps; a break above leaves it on
        // the entry that failed.
        ++CurrentFile;
    }
    EndSteps();
}

// Gives the controls back as they were before the run, turns Button4 off and fills both bars; the
// frame-rate group comes back only while FrameRate is checked.
void Eac3to::EndSteps()
{
    Synchronize([] {
        Form1->BStart->SetCaption("Почати обробку");
        Form1->BStart->SetEnabled(true);
        Form1->BStop->SetEnabled(false);
        if (Form1->FrameRate->Checked()) {
            for (TControl* c : std::initializer_list<TControl*>{Form1->GroupBox1, Form1->CFPS1, Form1->CFPS2,
                                                                Form1->Label2, Form1->Label3})
                c->SetEnabled(true);
        }
        for (TControl* c : std::initializer_list<TControl*>{
                 Form1->CResample, Form1->CBitDepth, Form1->CBitRate, Form1->GroupBox5, Form1->CheckBox1,
                 Form1->ClearFileList, Form1->DeleteFile1, Form1->FrameRate, Form1->FileFormat, Form1->Button2,
                 Form1->Button1, Form1->Edit1, Form1->Edit2, Form1->Edit4})
            c->SetEnabled(true);
        Form1->Button4->SetEnabled(false);
        Form1->ProgressBar1->SetPosition(100);
        Form1->Progress1->SetPosition(Form1->Progress1->Max());
    });
    // Cleared before the run log is read and written, so the worker counts as finished while the
    // file is still being saved.
    Running = false;
    bool saveLog = false;
    AnsiString log;
    Synchronize([&] {
        saveLog = Form1->CheckBox2->Checked();
        if (saveLog) log = Form1->Memo1->Text();
    });
    // A folder whose name the code page can't hold has said so already. A
    // log that can't be written (no rights, a folder or a named pipe in its
    // place) is said in the pane, after the text it would have held.
    bool lossy = false;
    // Asked again because the early exit for a lossy folder also ends here.
    const AnsiString folder = ProgramFolder(&lossy);
    // Memo1's whole text goes to a file of its own, apart from the converter's log.txt in the same
    // folder.
    const AnsiString runLog = folder + "Velmora-log.txt";
    if (saveLog && !lossy && !WriteWholeFile(runLog, log.view())) {
        Synchronize([&] {
            AddLine(Form1->Memo1, "[ПОМИЛКА] Не вдалося записати лог обробки: " + runLog);
            ScrollToEnd(Form1->Memo1);
        });
    }
}
