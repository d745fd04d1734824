#pragma once
// Standard output as the real converter uses it: every line is one write(),
// so a reader polling the pipe sees lines arrive one by one.
#include <string>
#include <string_view>

namespace standin {

class Console {
public:
    explicit Console(int progressDelayMs = 0) : progressDelayMs_(progressDelayMs) {}

    // Exactly these bytes, one write (repeated only if the pipe takes less).
    static void write(std::string_view bytes);
    static void writeTo(int fd, std::string_view bytes);

    // Text padded to 79 with CR LF.
    void line(std::string_view text);

    // "analyze: N%" / "process: N%" and CR LF, then the pause between updates.
    void progress(std::string_view phase, int percent);

    // An error as the real converter shows it: the text goes to a 128-byte
    // buffered stream that only reaches the pipe when it fills up (and is
    // lost at exit), while its padding and CR LF are written at once.
    // The prefix, if any, leads the padding in the same write.
    void error(std::string_view text, std::string_view prefix = {});

    int progressDelayMs() const { return progressDelayMs_; }

private:
    int progressDelayMs_;
    std::string heldErrors_;
};

void sleepMs(long ms);

} // namespace standin
