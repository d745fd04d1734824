// Writing a whole file: a regular file is replaced or made new; anything
// else in its place is refused at once and left as it was.
#include "Classes.h"
#include "CodePage.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A native (UTF-8) name as the 8-bit name the calls take: the temporary
// folder lies in the build tree, at a path that may hold any letters.
AnsiString Ansi(const std::string& utf8) { return AnsiString(win::Utf8ToAnsi(utf8)); }

// What a regular file holds; nothing for anything else, which is not opened.
std::string Contents(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(vclWholeFile, OnlyARegularFileIsWrittenAndNothingWaits)
{
    const std::string folder = testing::TempDir() + "whole-file-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    { std::ofstream(folder + "old") << "an older and longer text\r\n"; }
    ASSERT_EQ(::mkdir((folder + "folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((folder + "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder + "read fifo").c_str(), 0600), 0);
    // a named pipe with a reader: opening it for writing would not fail
    const int reader = ::open((folder + "read fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::symlink("/dev/null", (folder + "to null").c_str()), 0);
    const struct {
        std::string name;
        bool written;
    } cases[] = {
        {"new", true},
        {"old", true},
        {"folder", false},
        {"fifo", false},
        {"read fifo", false},
        {"to null", false},
        {"missing/file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + c.name;
        auto writing = std::async(std::launch::async, [&] { return WriteWholeFile(Ansi(path), "run log\r\n"); });
        const bool waited = writing.wait_for(std::chrono::seconds(60)) == std::future_status::timeout;
        if (waited) ::close(::open(path.c_str(), O_RDONLY | O_NONBLOCK));  // let it go
        EXPECT_FALSE(waited) << "the write waited for a reader";
        EXPECT_EQ(writing.get(), c.written);
        EXPECT_EQ(Contents(path) == "run log\r\n", c.written);
    }
    char got[16];
    EXPECT_EQ(::read(reader, got, sizeof got), 0) << "the pipe's reader was given the text";
    ::close(reader);
    for (const char* name : {"new", "old", "fifo", "read fifo", "to null"}) ::unlink((folder + name).c_str());
    ::rmdir((folder + "folder").c_str());
    ::rmdir(folder.c_str());
}

}  // namespace
