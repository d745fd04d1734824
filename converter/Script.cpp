/*
 * Runs test scripts. loadScript reads a file whose first line is the script mark and splits each
 * further line into a step name and its text. It checks every step against the kSteps table and
 * keeps only the first error. runScript refuses a script with any error, exiting with 255 before a
 * step runs. Otherwise a Runner, built from the real command line with its own console, log and
 * transcript, runs the steps in order and ends through exit, which saves the log. Steps can print
 * converter output, shape the log file, crash, hang, flood the pipe or leave processes behind.
 */
#include "Script.h"

#include "CommandLine.h"
#include "Console.h"
#include "Conversion.h"
#include "Log.h"
#include "Output.h"
#include "Text.h"
#include "Transcript.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace standin {
namespace {

constexpr std::string_view kScriptMark = "#eac3to-script";

// Text steps take the rest of the line as it stands. Words steps are split on blanks and checked
// for their count and their numbers.
enum class Args { None, Text, Words };

struct StepKind {
    std::string_view name;
    Args args;
    std::size_t minWords = 0;
    std::size_t maxWords = 0;
};

// minWords and maxWords bound the word count of Words steps; progress, for example, takes a phase,
// a start, an end and an optional delay.
constexpr StepKind kSteps[] = {
    {"write", Args::Text},       {"write-err", Args::Text},     {"line", Args::Text},
    {"error", Args::Text},       {"log", Args::Text},           {"log-error", Args::Text},
    {"log-warning", Args::Text}, {"log-raw", Args::Text},       {"nolog", Args::None},
    {"log-now", Args::None},     {"log-lock", Args::Words, 1, 1}, {"log-fifo", Args::None},
    {"progress", Args::Words, 3, 4},                            {"sleep", Args::Words, 1, 1},
    {"output", Args::None},      {"exit", Args::Words, 1, 1},   {"crash", Args::Words, 1, 1},
    {"hang", Args::None},        {"ignore-term", Args::None},   {"flood", Args::Words, 1, 2},
    {"spawn-child", Args::Words, 1, 1},                         {"spawn-writer", Args::Words, 2, 2},
    {"stdin-check", Args::None}, {"echo-args", Args::None},     {"close-stdout", Args::None},
    {"work", Args::Words, 1, 1}, {"wait-read", Args::None},
};

const StepKind* stepKind(std::string_view name)
{
    for (const auto& k : kSteps)
        if (k.name == name)
            return &k;
    return nullptr;
}

std::vector<std::string> splitWords(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        // Spaces and tabs both separate words, and runs of them give no empty words.
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

bool toNumber(const std::string& word, long& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(word.c_str(), &end, 10);
    // The whole word must be a decimal number that fits a long and is not negative; "12x", "-1"
    // and an overflowing value all fail.
    return errno == 0 && *end == '\0' && value >= 0;
}

int signalNumber(std::string word)
{
    static const std::pair<std::string_view, int> names[] = {
        {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"ILL", SIGILL},   {"TRAP", SIGTRAP},
        {"ABRT", SIGABRT}, {"BUS", SIGBUS},   {"FPE", SIGFPE},   {"KILL", SIGKILL}, {"USR1", SIGUSR1},
        {"SEGV", SIGSEGV}, {"USR2", SIGUSR2}, {"PIPE", SIGPIPE}, {"ALRM", SIGALRM}, {"TERM", SIGTERM}};
    // "sigterm" and "TERM" both give SIGTERM. Numbers from 1 to below NSIG are taken as they are,
    // and 0 means unknown.
    if (startsWithIgnoreCase(word, "SIG"))
        word.erase(0, 3);
    for (auto [name, number] : names)
        if (equalsIgnoreCase(word, name))
            return number;
    long n = 0;
    return toNumber(word, n) && n >= 1 && n < NSIG ? int(n) : 0;
}

// Why a step is wrong, or empty.
std::string check(const Step& step)
{
    const StepKind* kind = stepKind(step.name);
    if (!kind)
        return "unknown step \"" + step.name + "\"";
    if (kind->args == Args::None && !step.words.empty())
        return step.name + " takes no arguments";
    if (kind->args != Args::Words)
        return {};
    if (step.words.size() < kind->minWords || step.words.size() > kind->maxWords)
        return "wrong number of arguments for " + step.name;
    // For progress the phase word is skipped and only the numbers are checked; crash has already
    // returned after its signal check.
    std::size_t firstNumber = 0;
    if (step.name == "crash")
        return signalNumber(step.words[0]) ? "" : "unknown signal \"" + step.words[0] + "\"";
    if (step.name == "progress") {
        if (step.words[0] != "analyze" && step.words[0] != "process")
            return "progress is for analyze or process";
        firstNumber = 1;
    }
    for (std::size_t i = firstNumber; i < step.words.size(); ++i) {
        long n = 0;
        if (!toNumber(step.words[i], n))
            return "\"" + step.words[i] + "\" is not a number";
        // Exit codes above 0xFFFF are refused; for the rest, Runner::exit keeps only the low 8
        // bits, so "exit 256" ends with 0.
        if (step.name == "exit" && n > 0xFFFF)
            return "exit code out of range";
    }
    return {};
}

// The script's own texts: UTF-8 as the code page, escapes as bytes.
std::string scriptText(const std::string& text) { return decodeEscapes(toCp1251(text)); }

// Line n of a flood: its number in 8 digits, a blank, then A..Z over and
// over, and CR LF.
std::string floodPattern(std::size_t lineLength)
{
    std::string pattern;
    pattern.reserve(lineLength + 2);
    // The first nine columns are blanks for floodBlock to overwrite with the line number. A length
    // of 12 gives nine blanks, "ABC" and CR LF.
    for (std::size_t c = 0; c < lineLength; ++c)
        pattern += c < 9 ? ' ' : char('A' + (c - 9) % 26);
    pattern += "\r\n";
    return pattern;
}

// The next bytes of a flood, from the one pattern with only the number
// changed, so a flood outruns any reader, whatever its line length.
std::string floodBlock(std::string& pattern, std::size_t& lineNumber, std::size_t& column, std::size_t bytes)
{
    const std::size_t lineLength = pattern.size() - 2;
    std::string out;
    out.reserve(bytes);
    char digits[16];
    while (out.size() < bytes) {
        // The number wraps at 100000000, so it always fills exactly eight digits and a blank.
        std::snprintf(digits, sizeof digits, "%08zu ", lineNumber % 100000000);
        pattern.replace(0, std::min<std::size_t>(9, lineLength), digits, std::min<std::size_t>(9, lineLength));
        const std::size_t take = std::min(pattern.size() - column, bytes - out.size());
        out.append(pattern, column, take);
        column += take;
        if (column == pattern.size()) {
            column = 0;
            ++lineNumber;
        }
    }
    return out;
}

class Runner {
public:
    // Members are initialised in declaration order. So options_ is parsed before log_ takes its
    // path from it, and console_ and log_ exist before transcript_ refers to them.
    Runner(int argc, char** argv)
        : argc_(argc), argv_(argv), options_(parseCommandLine(argc, argv)),
          log_(options_.logPath, logCommandLine(argc, argv)), transcript_(console_, log_)
    {
    }

    void run(const Step& step);
    // Saves the log first, then ends at once with _exit, so no destructors, atexit handlers or
    // stdio flushes run.
    [[noreturn]] void exit(int code)
    {
        log_.save();
        ::_exit(code & 0xFF);
    }

private:
    void progress(const Step& step);
    void flood(const Step& step);
    void output();
    void spawnChild(long ms);
    void work(long ms);
    void spawnWriter(long pauseMs, long lifetimeMs);
    void stdinCheck();
    void waitRead();
    [[noreturn]] void crash(int signal);

    int argc_;
    char** argv_;
    Options options_;
    Console console_;
    Log log_;
    Transcript transcript_;
};

void Runner::run(const Step& s)
{
    // Words are converted here without checks, because check has already validated them for every
    // step that uses number.
    const auto number = [&](std::size_t i) { return std::strtol(s.words[i].c_str(), nullptr, 10); };
    const std::string& n = s.name;
    if (n == "write") Console::write(scriptText(s.text));
    else if (n == "write-err") Console::writeTo(STDERR_FILENO, scriptText(s.text));
    else if (n == "line") transcript_.say(scriptText(s.text));
    else if (n == "error") transcript_.fail(scriptText(s.text));
    else if (n == "log") log_.add(scriptText(s.text));
    else if (n == "log-error") log_.addError(scriptText(s.text));
    else if (n == "log-warning") log_.addWarning(scriptText(s.text));
    else if (n == "log-raw") log_.appendRaw(scriptText(s.text));
    else if (n == "nolog") log_.disable();
    else if (n == "log-now") log_.save();
    else if (n == "log-lock") {
        // The log is written and held open under an exclusive lock for the given time. If the file
        // cannot be opened, the step only sleeps.
        const int fd = log_.save(true);
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
        sleepMs(number(0));
        if (fd >= 0)
            ::close(fd);
    }
    else if (n == "log-fifo") {
        // Any file at the log path is replaced by a FIFO, and the log is disabled so the run's own
        // save never opens it.
        log_.disable();
        if (!options_.logPath.empty()) {
            ::unlink(options_.logPath.c_str());
            ::mkfifo(options_.logPath.c_str(), 0600);
        }
    }
    else if (n == "progress") progress(s);
    else if (n == "sleep") sleepMs(number(0));
    else if (n == "output") output();
    else if (n == "exit") exit(int(number(0)));
    else if (n == "crash") crash(signalNumber(s.words[0]));
    else if (n == "hang") for (;;) ::pause();
    else if (n == "ignore-term") {
        // From here on these three signals are ignored. A later crash still delivers its own
        // signal, because it restores the default action first.
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            std::signal(sig, SIG_IGN);
    }
    else if (n == "flood") flood(s);
    else if (n == "spawn-child") spawnChild(number(0));
    else if (n == "work") work(number(0));
    else if (n == "spawn-writer") spawnWriter(number(0), number(1));
    else if (n == "stdin-check") stdinCheck();
    else if (n == "wait-read") waitRead();
    else if (n == "echo-args") {
        for (int i = 0; i < argc_; ++i)
            Console::write("arg[" + std::to_string(i) + "]=" + toCp1251(argv_[i]) + "\r\n");
    }
    else if (n == "close-stdout") {
        ::close(STDOUT_FILENO);
        ::close(STDERR_FILENO);
    }
}

void Runner::progress(const Step& s)
{
    const long from = std::strtol(s.words[1].c_str(), nullptr, 10);
    const long to = std::strtol(s.words[2].c_str(), nullptr, 10);
    const long delay = s.words.size() > 3 ? std::strtol(s.words[3].c_str(), nullptr, 10) : 0;
    // Counts toward the end value in either direction, inclusive, pausing between updates but not
    // after the last. "progress analyze 5 3 10" shows 5, 4 and 3 with two 10 ms pauses.
    const long direction = from <= to ? 1 : -1;
    for (long v = from;; v += direction) {
        console_.progress(s.words[0], int(v));
        if (v == to)
            break;
        sleepMs(delay);
    }
}

void Runner::flood(const Step& s)
{
    std::size_t left = std::strtoul(s.words[0].c_str(), nullptr, 10);
    const std::size_t lineLength = s.words.size() > 1 ? std::strtoul(s.words[1].c_str(), nullptr, 10) : kLineWidth;
    std::string pattern = floodPattern(lineLength);
    std::size_t lineNumber = 1, column = 0;
    // Each block of at most 64 KiB is handed to one write call.
    constexpr std::size_t kBlock = 65536;
    while (left > 0) {
        const std::size_t n = std::min(left, kBlock);
        Console::write(floodBlock(pattern, lineNumber, column, n));
        left -= n;
    }
}

void Runner::output()
{
    // Used when the source is not a known track: two channels, L and R, in the default format.
    static const Track stereo = [] {
        Track t;
        t.channelNames = {"L", "R"};
        return t;
    }();
    const Track* track = trackFor(options_.input);
    if (!track)
        track = &stereo;
    OutputKind kind = outputKind(options_.output);
    if (kind == OutputKind::None) {
        console_.line("Script error: output needs a destination path");
        exit(255);
    }
    // Any unsupported extension is written as a single WAV.
    if (kind == OutputKind::Unsupported)
        kind = OutputKind::Wav;
    for (const auto& file : outputFiles(options_.output, kind, track->channelNames, outputFormat(options_, *track))) {
        if (writeOutputFile(file, kind))
            continue;
        transcript_.fail("The destination file \"" + toCp1251(file.path) + "\" could not be created.");
        transcript_.fail("Writing the destination file failed.");
        exit(1);
    }
}

double processorSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Processor time, not wall time: the same work however busy the machine is.
void Runner::work(long ms)
{
    const double start = processorSeconds();
    // volatile keeps the busy loop from being optimised away.
    volatile unsigned long sink = 0;
    for (int percent = 1; percent <= 100; ++percent) {
        // Percent p waits until p/100 of the requested processor time has passed since the start,
        // so "work 2000" reaches 50% after one second of processor time.
        const double until = start + double(ms) / 1000 * percent / 100;
        while (processorSeconds() < until)
            for (int i = 0; i < 1000; ++i)
                sink = sink + unsigned(i);
        console_.progress("process", percent);
    }
}

void Runner::spawnChild(long ms)
{
    char seconds[32];
    // Milliseconds become seconds with three decimals, so 1500 becomes "1.500".
    std::snprintf(seconds, sizeof seconds, "%ld.%03ld", ms / 1000, ms % 1000);
    char program[] = "/bin/sleep";
    char* args[] = {program, seconds, nullptr};
    pid_t pid = 0;
    // Not waited for: it is meant to outlive us holding the pipe.
    if (posix_spawn(&pid, program, nullptr, nullptr, args, environ) != 0)
        console_.line("Script error: /bin/sleep could not be started");
}

void Runner::spawnWriter(long pauseMs, long lifetimeMs)
{
    const pid_t pid = ::fork();
    if (pid < 0) {
        console_.line("Script error: the writer could not be started");
        return;
    }
    if (pid > 0)
        return; // not waited for: it is meant to outlive us, writing
    // The writer: our stdout, until a write fails (no reader left) or its
    // time is up.
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const auto elapsedMs = [&] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
    };
    std::string block;
    for (long n = 1; elapsedMs() < lifetimeMs; ++n) {
        block = "left behind " + std::to_string(n) + "\r\n";
        // With no pause, lines are gathered into at least 64 KiB per write, and the numbers keep
        // counting across them. With a pause, each line is written alone.
        if (pauseMs == 0)
            while (block.size() < 65536)
                block += "left behind " + std::to_string(++n) + "\r\n";
        for (std::size_t at = 0; at < block.size();) {
            const ssize_t written = ::write(STDOUT_FILENO, block.data() + at, block.size() - at);
            if (written < 0 && errno == EINTR)
                continue;
            // A failed or zero-byte write ends the writer at once with _exit, skipping anything
            // set up to run at exit.
            if (written <= 0)
                ::_exit(0);
            at += std::size_t(written);
        }
        sleepMs(pauseMs);
    }
    ::_exit(0);
}

// Until the reader has taken all that stdout's pipe holds; at once when
// stdout is no pipe.
void Runner::waitRead()
{
    for (int waiting = 0; ::ioctl(STDOUT_FILENO, FIONREAD, &waiting) == 0 && waiting > 0;)
        sleepMs(1);
}

void Runner::stdinCheck()
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const char* state = "open";
    // A zero timeout only samples the current state, without waiting.
    if (::poll(&p, 1, 0) > 0) {
        if (p.revents & POLLNVAL) {
            state = "closed";
        } else if (p.revents & (POLLIN | POLLHUP)) {
            char byte;
            const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
            // Reading takes one byte out of stdin when data is there; a read error is reported as
            // open.
            state = got == 0 ? "eof" : got > 0 ? "data" : "open";
        }
    }
    Console::write(std::string("stdin: ") + state + "\r\n");
}

void Runner::crash(int signal)
{
    // No core files: tests crash on purpose, often.
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Restoring the default action and unblocking the signal let raise take effect even after
    // ignore-term or an inherited mask.
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal); // for signals whose default is to carry on
}

} // namespace

std::optional<Script> loadScript(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string first;
    std::getline(in, first);
    // A CR before the newline is accepted here and on every later line, so scripts with CR LF line
    // ends load too.
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    // A file without the mark is not a script, and the caller gets no Script.
    if (first != kScriptMark)
        return std::nullopt;

    Script script;
    std::string line;
    for (int number = 2; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Empty, comment and blank-only lines are skipped but still counted.
        if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos)
            continue;
        Step step;
        step.lineNumber = number;
        // The name ends at the first space. Everything after it is the step's text, and it is also
        // split into the step's words.
        const auto blank = line.find(' ');
        step.name = line.substr(0, blank);
        if (blank != std::string::npos)
            step.text = line.substr(blank + 1);
        step.words = splitWords(step.text);
        // Only the first error is kept, but every step is still stored.
        if (auto why = check(step); !why.empty() && script.error.empty())
            script.error = "line " + std::to_string(number) + ": " + why;
        script.steps.push_back(std::move(step));
    }
    return script;
}

void runScript(const Script& script, int argc, char** argv)
{
    // The Runner is built first, so the command line is parsed even for a refused script; the
    // refusal leaves through _exit without saving the log.
    Runner runner(argc, argv);
    if (!script.error.empty()) {
        // Nothing runs from a script with a mistake in it.
        Console().line("Script error in " + script.error);
        ::_exit(255);
    }
    for (const auto& step : script.steps)
        runner.run(step);
    // Reaching the end exits with 0 after saving the log, just as an explicit "exit 0" would.
    runner.exit(0);
}

} // namespace standin
