/*
 * Tests KillProcessById and ShowLastError. KillProcessById only acts on running children started
 * through StartChild. The checks cover refused ids, a child that was killed, a child that ended by
 * itself, and reaping once the last handle goes. ShowLastError should put the system text for the
 * last error code, in the language set by ScopedLanguage, into a message box. BoxRecorder installs
 * a hook that records that box and answers IDOK, so no box appears.
 */
#include "ChildProcesses.h"
#include "ProcessRoutines.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

DWORD ExitCode(HANDLE process)
{
    // If GetExitCodeProcess fails, this returns the starting value unless the call wrote to code,
    // and the EXPECT reports the failure.
    DWORD code = 0xBAD;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    return code;
}

struct ShownBox {
    int count = 0;
    // Starts as a value that is not null, so a check for a null owner proves the hook wrote it.
    HWND owner = reinterpret_cast<HWND>(1);
    std::string text, caption;
    UINT type = 0;
};

class BoxRecorder {
public:
    BoxRecorder()
    {
        win::SetMessageBoxHook([this](HWND owner, const std::string& text, const std::string& caption, UINT type) {
            ++shown.count;
            shown.owner = owner;
            shown.text = text;
            shown.caption = caption;
            shown.type = type;
            return IDOK;
        });
    }
    // Clears the hook with an empty function, so a later call does not write into a recorder that
    // is gone.
    ~BoxRecorder() { win::SetMessageBoxHook({}); }
    ShownBox shown;
};

}  // namespace

TEST(winProcessRoutines, KillRefusesIdsThatAreNotOurChildren)
{
    SetLastError(12345);
    EXPECT_FALSE(KillProcessById(0));
    // Id 0 is refused before anything sets an error.
    EXPECT_EQ(GetLastError(), 12345u);  // not even asked for

    for (DWORD id : {DWORD(getpid()), DWORD(999999)}) {
        EXPECT_FALSE(KillProcessById(id)) << id;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_TRUE(IsRunning(getpid()));
}

TEST(winProcessRoutines, KillEndsARunningChildThatThenStillReportsStillActive)
{
    Child child = StartChild("/bin/sleep 30");
    Child bystander = StartChild("/bin/sleep 30");
    ASSERT_TRUE(child.process && bystander.process);

    EXPECT_TRUE(KillProcessById(child.pid));
    ASSERT_EQ(WaitForSingleObject(child.process.Get(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(child.process.Get()), STILL_ACTIVE);  // the code it had when killed
    EXPECT_EQ(WaitForSingleObject(bystander.process.Get(), 0), WAIT_TIMEOUT);

    // ended, handle still open: nothing to end
    EXPECT_FALSE(KillProcessById(child.pid));
    EXPECT_EQ(ExitCode(child.process.Get()), STILL_ACTIVE);

    // Dropping the last handle reaps the ended child, after which its id is refused like any
    // other.
    const pid_t pid = pid_t(child.pid);
    child.process.Reset();
    EXPECT_TRUE(IsReaped(pid));
    EXPECT_FALSE(KillProcessById(DWORD(pid)));
    EXPECT_EQ(WaitForSingleObject(bystander.process.Get(), 0), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateProcess(bystander.process.Get(), 0));
}

TEST(winProcessRoutines, KillLeavesAChildThatEndedAlone)
{
    Child child = StartChild("/bin/sh -c \"exit 6\"");
    ASSERT_TRUE(child.process);
    ASSERT_EQ(WaitForSingleObject(child.process.Get(), 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(KillProcessById(child.pid));
    EXPECT_EQ(ExitCode(child.process.Get()), 6u);

    const pid_t pid = pid_t(child.pid);
    child.process.Reset();
    EXPECT_TRUE(IsReaped(pid));
    EXPECT_FALSE(KillProcessById(DWORD(pid)));
}

// It does not wait for the end; once we drop our handle too the child
// is reaped as soon as it is gone.
TEST(winProcessRoutines, KilledChildIsReapedAfterTheLastHandle)
{
    Child child = StartChild("/bin/sleep 30");
    ASSERT_TRUE(child.process);
    const pid_t pid = pid_t(child.pid);
    EXPECT_TRUE(KillProcessById(child.pid));
    child.process.Reset();
    EXPECT_TRUE(IsReaped(pid, 5000));
}

TEST(winProcessRoutines, ShowLastErrorTellsTheSystemsText)
{
    // The "C" language makes the expected texts English.
    ScopedLanguage language("C");
    BoxRecorder recorder;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The path does not exist, so CreateProcessA fails and leaves an error code for ShowLastError
    // to read.
    char line[] = "\"/nonexistent/velmora/eac3to.exe\" -progressnumbers";
    ASSERT_FALSE(CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
    ShowLastError("CreateProcess");
    EXPECT_EQ(recorder.shown.count, 1);
    EXPECT_EQ(recorder.shown.text, "The system cannot find the file specified.\r\n");
    EXPECT_EQ(recorder.shown.caption, "CreateProcess");
    // 0x40 is MB_ICONINFORMATION.
    EXPECT_EQ(recorder.shown.type, 0x40u);
    EXPECT_EQ(recorder.shown.owner, nullptr);
}

TEST(winProcessRoutines, ShowLastErrorReadsTheCodeFirst)
{
    const struct {
        const char* lang;
        DWORD code;
        std::string text;
    } cases[] = {
        {"C", ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
        {"C", ERROR_BROKEN_PIPE, "The pipe has been ended.\r\n"},
        {"uk_UA.UTF-8", ERROR_FILE_NOT_FOUND, win::Utf8ToAnsi("Не вдається знайти вказаний файл.") + "\r\n"},
        {"ru_RU.UTF-8", ERROR_ACCESS_DENIED, win::Utf8ToAnsi("Отказано в доступе.") + "\r\n"},
        {"C", 0xDEAD, "Error 57005"},  // no text for it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ScopedLanguage language(c.lang);
        BoxRecorder recorder;
        // Set just before the call, because ShowLastError must read the code before anything else
        // can change it.
        SetLastError(c.code);
        // The caption is passed through byte for byte, as the check below shows.
        ShowLastError("\xCF\xEE\xEC\xE8\xEB\xEA\xE0");
        EXPECT_EQ(recorder.shown.count, 1);
        EXPECT_EQ(recorder.shown.text, c.text);
        EXPECT_EQ(recorder.shown.caption, "\xCF\xEE\xEC\xE8\xEB\xEA\xE0");
        EXPECT_EQ(recorder.shown.type, MB_ICONINFORMATION);
    }
}
