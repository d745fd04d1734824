#pragma once
// What the converter reports goes to the console and to the log alike; the
// console and the log differ only in how they mark a track ("a02 " against
// "[a02] ") and in how errors are shown.
#include "Console.h"
#include "Log.h"

#include <string>
#include <string_view>

namespace standin {

class Transcript {
public:
    Transcript(Console& console, Log& log) : console_(console), log_(log) {}

    void say(std::string_view text, std::string_view track = {})
    {
        console_.line(track.empty() ? std::string(text) : std::string(track) + ' ' + std::string(text));
        log_.add(track.empty() ? std::string(text) : '[' + std::string(track) + "] " + std::string(text));
    }

    void warn(std::string_view text)
    {
        console_.line(text);
        log_.addWarning(text);
    }

    void fail(std::string_view text, std::string_view consolePrefix = {})
    {
        console_.error(text, consolePrefix);
        log_.addError(text);
    }

    Console& console() { return console_; }
    Log& log() { return log_; }

private:
    Console& console_;
    Log& log_;
};

} // namespace standin
