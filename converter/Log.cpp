/*
 * Collects the log in memory, as lines or, once a script dictates them, as raw bytes. save writes
 * it all in one go and truncates any old file. A disabled log or an empty path makes save do
 * nothing.
 */
#include "Log.h"

#include "Console.h"
#include "Text.h"

#include <fcntl.h>
#include <unistd.h>

namespace standin {

Log::Log(std::string path, std::string commandLine)
    : path_(std::move(path)), commandLine_(std::move(commandLine))
{
}

void Log::add(std::string_view text)
{
    lines_.emplace_back(text);
}

void Log::appendRaw(std::string_view bytes)
{
    raw_ = true;
    rawBytes_ += bytes;
}

std::string Log::contents() const
{
    // Once any raw bytes have been appended, the header and the lines are left out of the file.
    if (raw_)
        return rawBytes_;
    std::string out(kVersionLine);
    out += "\r\ncommand line: " + commandLine_ + "\r\n";
    out += std::string(78, '-') + "\r\n";
    for (const auto& line : lines_)
        out += line + "\r\n";
    return out;
}

int Log::save(bool keepOpen) const
{
    if (!enabled_ || path_.empty())
        return -1;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1; // the real converter does not complain about its log either
    Console::writeTo(fd, contents());
    // With keepOpen the caller owns the descriptor and must close it.
    if (keepOpen)
        return fd;
    ::close(fd);
    return -1;
}

std::string logCommandLine(int argc, char** argv)
{
    std::string out;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = toCp1251(argv[i]);
        if (i > 0)
            out += ' ';
        // Empty arguments are quoted too, so they stay visible in the log.
        if (i == 0 || arg.empty() || arg.find_first_of(" \t") != std::string::npos)
            out += '"' + arg + '"';
        else
            out += arg;
    }
    return out;
}

} // namespace standin
