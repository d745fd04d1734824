// Writing a whole file: a regular file is replaced or made new; anything
// else in its place is refused at once and left as it was, and so is the
// file when the new contents can't be written whole.
#include "Classes.h"
#include "NativeName.h"

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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
    { std::ofstream(folder + "linked") << "an older text\r\n"; }
    ASSERT_EQ(::symlink("linked", (folder + "to linked").c_str()), 0);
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
        {"to linked", true},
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
    struct stat link;
    ASSERT_EQ(::lstat((folder + "to linked").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link was replaced, not the file";
    EXPECT_EQ(Contents(folder + "linked"), "run log\r\n");
    char got[16];
    EXPECT_EQ(::read(reader, got, sizeof got), 0) << "the pipe's reader was given the text";
    ::close(reader);
    for (const char* name : {"new", "old", "fifo", "read fifo", "to null", "linked", "to linked"}) ::unlink((folder + name).c_str());
    ::rmdir((folder + "folder").c_str());
    ::rmdir(folder.c_str());
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (dirent* e = dir ? ::readdir(dir) : nullptr)
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    if (dir) ::closedir(dir);
    return names;
}

// A disk that fills up part-way through the write, as a file size limit
// makes it: the old file stays whole, and nothing is left beside it.
TEST(vclWholeFile, AWriteThatFailsPartWayLeavesTheOldFileAsItWas)
{
    const std::string folder = testing::TempDir() + "whole-file-full-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "Velmora-log.txt";
    const std::string old(56000, 'o');
    ASSERT_TRUE(WriteWholeFile(Ansi(path), old));

    // past the limit a write fails with EFBIG instead of ending the process
    struct sigaction ignore {}, was {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &was), 0);
    rlimit limit{}, before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    limit = before;
    limit.rlim_cur = 40000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = WriteWholeFile(Ansi(path), std::string(60000, 'n'));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    ::sigaction(SIGXFSZ, &was, nullptr);

    EXPECT_FALSE(written);
    const std::string kept = Contents(path);
    EXPECT_TRUE(kept == old) << "the old file was not kept whole: " << kept.size() << " bytes of " << old.size();
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Velmora-log.txt"});
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
}

}  // namespace
