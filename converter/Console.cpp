/*
 * Writes to stdout a line at a time. writeTo loops until every byte is out or the descriptor
 * fails. Console builds padded lines, progress updates with their pause, and errors on top of it,
 * holding error text in a 128-byte buffer.
 */
#include "Console.h"

#include "Text.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace standin {

namespace {
constexpr std::size_t kErrorBufferSize = 128;
}

void Console::writeTo(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried; any other failure, or a write of zero bytes, drops the
        // rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // reader gone: the real converter carries on regardless
        bytes.remove_prefix(std::size_t(n));
    }
}

void Console::write(std::string_view bytes)
{
    writeTo(STDOUT_FILENO, bytes);
}

void Console::line(std::string_view text)
{
    write(paddedLine(text));
}

void Console::progress(std::string_view phase, int percent)
{
    std::string text(phase);
    text += ": " + std::to_string(percent) + "%\r\n";
    write(text);
    sleepMs(progressDelayMs_);
}

void Console::error(std::string_view text, std::string_view prefix)
{
    heldErrors_ += text;
    // Only full 128-byte slices leave. A 100-byte error is held whole, and a following 60-byte one
    // sends 128 bytes and keeps 32.
    while (heldErrors_.size() >= kErrorBufferSize) {
        write(std::string_view(heldErrors_).substr(0, kErrorBufferSize));
        heldErrors_.erase(0, kErrorBufferSize);
    }
    std::string tail(prefix);
    tail += padding(text.size());
    tail += "\r\n";
    write(tail);
}

void sleepMs(long ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace standin
