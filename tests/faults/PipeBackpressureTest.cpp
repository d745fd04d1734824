// A converter that writes faster than the pane takes its output must be held
// back by the full pipe, not buffered whole in our memory.
#include "KernelObject.h"
#include "windows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Writes without blocking until the pipe is full; the bytes it took.
size_t FillWithoutBlocking(int fd)
{
    const std::string block(4096, 'x');
    size_t written = 0;
    for (size_t size : {block.size(), size_t(1)}) {
        ssize_t n;
        while ((n = ::write(fd, block.data(), size)) > 0) written += size_t(n);
    }
    return written;
}

TEST(PipeBackpressure, PeekAndReadTakeOnlyWhatTheyAskFor)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
    const int fd = win::FindObject(write)->Descriptor();
    ASSERT_EQ(::fcntl(fd, F_SETFL, O_NONBLOCK), 0);
    const size_t capacity = FillWithoutBlocking(fd);
    ASSERT_GT(capacity, 4096u);

    // the worker's steps for one chunk: a peek, then a read, of 1023 bytes
    char chunk[1023];
    DWORD copied = 0, total = 0, got = 0;
    ASSERT_TRUE(PeekNamedPipe(read, chunk, sizeof chunk, &copied, &total, nullptr));
    EXPECT_EQ(copied, sizeof chunk);
    EXPECT_EQ(total, capacity);
    ASSERT_TRUE(ReadFile(read, chunk, sizeof chunk, &got, nullptr));
    EXPECT_EQ(got, sizeof chunk);
    ASSERT_TRUE(PeekNamedPipe(read, nullptr, 0, nullptr, &total, nullptr));
    EXPECT_EQ(total, capacity - sizeof chunk);

    // what was not taken still fills the pipe: the writer gets a page at most
    EXPECT_LE(FillWithoutBlocking(fd), 4096u);

    // and every byte still arrives, in order, up to the end
    CloseHandle(write);
    size_t all = sizeof chunk;
    while (ReadFile(read, chunk, sizeof chunk, &got, nullptr)) all += got;
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_GE(all, capacity);
    CloseHandle(read);
}

}  // namespace
