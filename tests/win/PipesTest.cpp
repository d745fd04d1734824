/*
 * Tests the pipe layer: anonymous pipes from MakePipe are written with WriteFile, inspected with
 * PeekNamedPipe and drained with ReadFile, either directly or after a child started by StartChild
 * or CreateProcessA has written into them. The helpers build the byte pattern that is checked,
 * write a whole string, and ask how many bytes wait. The tests cover several cases: peeking keeps
 * bytes, reads are capped by the size asked, and closed ends and foreign handles give errors. They
 * also check that a child holds only the standard streams it is given, and that every descriptor
 * behind a handle is close-on-exec.
 */
#include "ChildProcesses.h"
#include "KernelObject.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// Bytes cycle through 0..250, so for size 253 the last two bytes are 0 and 1. The "bytes N" tests
// compare a child's output against it, so it must stay in step with what that child writes.
std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = char(i % 251);
    return data;
}

// A failing ASSERT here returns only from this helper, so the calling test goes on running.
void Write(HANDLE pipe, const std::string& data)
{
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(pipe, data.data(), DWORD(data.size()), &written, nullptr)) << GetLastError();
    ASSERT_EQ(written, data.size());
}

// Reads only the count of waiting bytes and consumes nothing. It uses EXPECT because gtest's
// ASSERT can't be used in a function that returns a value.
DWORD Waiting(HANDLE pipe)
{
    DWORD total = 0xDEAD;
    EXPECT_TRUE(PeekNamedPipe(pipe, nullptr, 0, nullptr, &total, nullptr)) << GetLastError();
    return total;
}

}  // namespace

TEST(winPipes, PeekLeavesTheBytesForRead)
{
    Pipe pipe = MakePipe(false);
    const std::string data("abc\0def", 7);  // a zero byte is data like any other
    Write(pipe.write.Get(), data);

    // Two rounds: the second peek sees the same seven bytes, which proves the first took nothing.
    for (int round = 0; round < 2; ++round) {
        char buffer[16] = {};
        // Starts left at 99 so the check proves the peek wrote 0 to it.
        DWORD copied = 0, total = 0, left = 99;
        ASSERT_TRUE(PeekNamedPipe(pipe.read.Get(), buffer, sizeof buffer, &copied, &total, &left));
        EXPECT_EQ(std::string(buffer, copied), data);
        EXPECT_EQ(total, 7u);
        EXPECT_EQ(left, 0u);
    }
    // a short buffer gets a part; the total still counts all
    char small[3];
    DWORD copied = 0, total = 0;
    ASSERT_TRUE(PeekNamedPipe(pipe.read.Get(), small, sizeof small, &copied, &total, nullptr));
    EXPECT_EQ(std::string(small, copied), "abc");
    EXPECT_EQ(total, 7u);
    // Every output pointer may be null, and the call still succeeds.
    EXPECT_TRUE(PeekNamedPipe(pipe.read.Get(), nullptr, 0, nullptr, nullptr, nullptr));

    char buffer[1023];
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(pipe.read.Get(), buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), data);
    EXPECT_EQ(Waiting(pipe.read.Get()), 0u);  // empty but open: no error
}

// The second write lands after a peek. The 3-byte read takes "fir", and the next read joins the
// remaining "st " with "second" into 9 bytes.
TEST(winPipes, ReadsServePeekedBytesThenThePipe)
{
    Pipe pipe = MakePipe(false);
    Write(pipe.write.Get(), "first ");
    EXPECT_EQ(Waiting(pipe.read.Get()), 6u);
    Write(pipe.write.Get(), "second");
    char buffer[64];
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(pipe.read.Get(), buffer, 3, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "fir");
    ASSERT_TRUE(ReadFile(pipe.read.Get(), buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "st second");
}

TEST(winPipes, EndIsReportedOnceAllWriteEndsAreClosed)
{
    Pipe pipe = MakePipe(false);
    Write(pipe.write.Get(), "tail");
    // This was the only write end, so after it closes the pipe can only drain.
    pipe.write.Reset();
    // what was written still comes first
    EXPECT_EQ(Waiting(pipe.read.Get()), 4u);
    char buffer[16];
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(pipe.read.Get(), buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "tail");

    // Both outputs start at 77 to prove that a failed peek writes 0 to them.
    DWORD total = 77;
    got = 77;
    // Clears the error so the check below reads what this call set.
    SetLastError(0);
    EXPECT_FALSE(PeekNamedPipe(pipe.read.Get(), buffer, sizeof buffer, &got, &total, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(total, 0u);
    SetLastError(0);
    EXPECT_FALSE(ReadFile(pipe.read.Get(), buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_EQ(got, 0u);
}

// The write must return ERROR_BROKEN_PIPE rather than the process being ended by a signal.
TEST(winPipes, WritingWithoutReaderFailsInsteadOfKilling)
{
    Pipe pipe = MakePipe(false);
    pipe.read.Reset();
    DWORD written = 5;
    EXPECT_FALSE(WriteFile(pipe.write.Get(), "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_EQ(written, 0u);
}

TEST(winPipes, WrongHandlesAreRefused)
{
    Pipe pipe = MakePipe(false);
    // After the inner scope ends, this value names a pipe end that no longer exists.
    HANDLE closed = nullptr;
    {
        Pipe other = MakePipe(false);
        closed = other.read.Get();
    }
    char buffer[4];
    DWORD got;
    // A write end is refused by PeekNamedPipe as well, like handles that were never valid.
    for (HANDLE handle : {HANDLE(nullptr), INVALID_HANDLE_VALUE, closed, pipe.write.Get()}) {
        SetLastError(0);
        EXPECT_FALSE(PeekNamedPipe(handle, buffer, sizeof buffer, &got, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    for (HANDLE handle : {HANDLE(nullptr), closed}) {
        SetLastError(0);
        EXPECT_FALSE(ReadFile(handle, buffer, sizeof buffer, &got, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_FALSE(CloseHandle(closed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(winPipes, ReadsTakeAtMostTheSizeAsked)
{
    // Each case gives the waiting count and the sizes that successive 1023-byte reads return, e.g.
    // 1024 waiting gives 1023 then 1.
    const struct {
        size_t waiting;
        std::vector<DWORD> reads;
    } cases[] = {
        {1023, {1023}},
        {1024, {1023, 1}},
        {2046, {1023, 1023}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waiting);
        Child child = StartChild(TestChild("bytes " + std::to_string(c.waiting)));
        ASSERT_TRUE(child.process);
        // Waits for the child to exit first, so all its bytes are already in the pipe when they
        // are counted.
        ASSERT_EQ(WaitForSingleObject(child.process.Get(), 5000), WAIT_OBJECT_0);
        EXPECT_EQ(Waiting(child.output.Get()), c.waiting);

        std::string all;
        for (DWORD expected : c.reads) {
            char buffer[1023];
            DWORD got = 0;
            ASSERT_TRUE(ReadFile(child.output.Get(), buffer, sizeof buffer, &got, nullptr));
            EXPECT_EQ(got, expected);
            all.append(buffer, got);
        }
        EXPECT_EQ(all, Pattern(c.waiting));
        // nothing left, and the child that held the write end is gone
        DWORD total = 0;
        EXPECT_FALSE(PeekNamedPipe(child.output.Get(), nullptr, 0, nullptr, &total, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    }
}

TEST(winPipes, PeekAndReadKeepUpWithAWriterThatFillsThePipe)
{
    const size_t size = 300000;  // several times what a pipe holds
    Child child = StartChild(TestChild("bytes " + std::to_string(size)));
    ASSERT_TRUE(child.process);
    std::string all;
    char buffer[1023];
    for (;;) {
        DWORD total = 0, got = 0;
        // A failed peek ends the loop; after it the last error must be ERROR_BROKEN_PIPE.
        if (!PeekNamedPipe(child.output.Get(), nullptr, 0, nullptr, &total, nullptr)) break;
        if (total == 0) {
            // Waits on the read handle for up to a second and ignores the result, since the loop
            // peeks again anyway.
            WaitForSingleObject(child.output.Get(), 1000);
            continue;
        }
        ASSERT_TRUE(ReadFile(child.output.Get(), buffer, sizeof buffer, &got, nullptr));
        // A read never returns more bytes than the peek just before it reported.
        ASSERT_LE(got, total);
        all.append(buffer, got);
    }
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_EQ(all.size(), size);
    EXPECT_TRUE(all == Pattern(size));
}

// The child's standard input is a pipe. It sees the end of its input once no
// write end is left open: the child gets its standard streams and no other
// end of ours, inheritable or not.
TEST(winPipes, ChildSeesEndOfInputOnlyWhenNoWriteEndIsLeft)
{
    // Says what happens to our write end of the child's input: it stays open, it is closed after
    // start or before start, or a byte is written before start.
    enum When { KeepOpen, CloseAfterStart, CloseBeforeStart, WriteByte };
    const struct {
        const char* name;
        BOOL inherit;
        When when;
        const char* seen;
    } cases[] = {
        {"kept open by us", TRUE, KeepOpen, "open"},
        {"closed by us, inheritance asked", TRUE, CloseAfterStart, "eof"},
        {"closed by us, nothing inherited", FALSE, CloseAfterStart, "eof"},
        {"closed before start", TRUE, CloseBeforeStart, "eof"},
        {"a byte written", TRUE, WriteByte, "data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe input = MakePipe(true);
        Pipe output = MakePipe(true);
        if (c.when == WriteByte) Write(input.write.Get(), "x");
        if (c.when == CloseBeforeStart) input.write.Reset();

        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.read.Get();
        startup.hStdOutput = output.write.Get();
        startup.hStdError = output.write.Get();
        PROCESS_INFORMATION info{};
        std::string line = TestChild("stdin 300");
        // c.inherit goes in as bInheritHandles, so the cases cover inheritance both asked for and
        // refused.
        ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, c.inherit, 0, nullptr, nullptr,
                                   &startup, &info));
        OwnedHandle process(info.hProcess), thread(info.hThread);
        // Our copy of the output write end must close, or ReadToEnd would never see the end after
        // the child exits.
        output.write.Reset();
        if (c.when == CloseAfterStart) input.write.Reset();
        // The text is the child's report of its input: "open", "eof" or "data".
        EXPECT_EQ(ReadToEnd(output.read.Get()), c.seen);
    }
}

// A child holds none of our descriptors but the standard streams it is
// given: a pipe whose write end we close ends for us, whether its ends were
// made inheritable, not, or are no handles at all.
TEST(winPipes, AChildHoldsNothingButItsStandardStreams)
{
    for (BOOL inherit : {TRUE, FALSE}) {
        SCOPED_TRACE(inherit);
        Pipe inheritable = MakePipe(true);
        Pipe notInheritable = MakePipe(false);
        int plain[2];
        ASSERT_EQ(::pipe(plain), 0);  // open across exec
        win::UniqueFd plainRead(plain[0]), plainWrite(plain[1]);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        // STARTF_USESTDHANDLES is not set, so the child gets none of these pipes as a stream.
        char line[] = "/bin/sleep 30";
        ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, inherit, 0, nullptr, nullptr, &startup, &info));
        OwnedHandle process(info.hProcess), thread(info.hThread);
        // After these three closes, no write end of ours is left on any pipe. Each read side
        // should report its end unless the child still holds a copy.
        inheritable.write.Reset();
        notInheritable.write.Reset();
        plainWrite.Reset();

        // A new child drops what it does not get only as its exec
        // completes, which can be a moment after CreateProcessA returns.
        auto ended = [](auto isEnded) {
            // Retries for up to 400 × 5 ms = 2 s.
            for (int i = 0; i < 400; ++i) {
                if (isEnded()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return false;
        };
        DWORD total = 0;
        EXPECT_TRUE(ended([&] { return !PeekNamedPipe(inheritable.read.Get(), nullptr, 0, nullptr, &total, nullptr); }));
        EXPECT_TRUE(ended([&] { return !PeekNamedPipe(notInheritable.read.Get(), nullptr, 0, nullptr, &total, nullptr); }));
        EXPECT_TRUE(ended([&] {
            pollfd entry{plainRead.Get(), POLLIN, 0};
            // A zero timeout makes this a check rather than a wait. POLLHUP means no write end is
            // left open.
            return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLHUP);
        }));
        // Ends the sleeping child so that the next round starts clean.
        ASSERT_TRUE(TerminateProcess(process.Get(), 1));
        ASSERT_EQ(WaitForSingleObject(process.Get(), 5000), WAIT_OBJECT_0);
    }
}

// No descriptor of the layer outlives an exec, whoever starts the program
// (a child of ours, a browser the shell opens): each is close-on-exec.
TEST(winPipes, EveryDescriptorOfTheLayerIsCloseOnExec)
{
    Pipe inheritable = MakePipe(true);
    Pipe notInheritable = MakePipe(false);
    OwnedHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    Child child = StartChild("/bin/sleep 30");
    ASSERT_TRUE(child.process);
    const struct {
        const char* name;
        HANDLE handle;
        bool pollDescriptor;
    } objects[] = {
        {"read end, inheritable", inheritable.read.Get(), false},
        {"write end, inheritable", inheritable.write.Get(), false},
        {"read end", notInheritable.read.Get(), false},
        {"write end", notInheritable.write.Get(), false},
        {"event", event.Get(), true},
        {"process", child.process.Get(), true},
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.name);
        // FindObject maps a handle to the layer's object behind it. Pipe ends are checked through
        // Descriptor, while the event and the process are checked through PollDescriptor.
        auto object = win::FindObject(o.handle);
        ASSERT_TRUE(object);
        const int fd = o.pollDescriptor ? object->PollDescriptor() : object->Descriptor();
        // At least 3, so it is a descriptor of the layer and not a standard stream.
        ASSERT_GE(fd, 3);
        EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
    EXPECT_TRUE(TerminateProcess(child.process.Get(), 1));
}
