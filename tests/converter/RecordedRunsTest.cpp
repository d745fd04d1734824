// Normal mode against the recorded runs of the real converter. The runs are
// replayed in a scratch folder holding relative folders named "D:" and "C:",
// so with '\' read as '/' every path keeps its length and the padding, the
// error buffer's flush point and the log's command line match byte for byte.
#include "ConverterProcess.h"
#include "TestFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <regex>

namespace converter_test {
namespace {

std::string slashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Enough of the C runtime's splitting for the recorded command lines.
std::vector<std::string> splitCommandLine(const std::string& line)
{
    std::vector<std::string> args;
    std::string current;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any)
                args.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        args.push_back(current);
    return args;
}

// The run time is the one thing that differs from run to run.
std::string normalized(const std::string& text)
{
    static const std::regex took("eac3to processing took [0-9]+ seconds?\\. *");
    return std::regex_replace(text, took, "eac3to processing took N seconds.");
}

std::vector<std::string> normalized(std::vector<std::string> writes)
{
    for (auto& w : writes)
        w = normalized(w);
    return writes;
}

struct Recording {
    std::vector<std::string> args; // after argv[0], paths relative to the scratch folder
    std::string argv0;
    int exitCode = -1;
    std::vector<std::string> writes; // one per line, as the stand-in writes them
    std::string log;
};

Recording loadRecording(const std::string& name)
{
    const std::string dir = VELMORA_SAMPLES_DIR + name + "/";
    QFile json(QString::fromStdString(dir + "run.json"));
    EXPECT_TRUE(json.open(QIODevice::ReadOnly)) << dir;
    const QJsonObject run = QJsonDocument::fromJson(json.readAll()).object();

    Recording r;
    auto argv = splitCommandLine(slashes(run["command_line"].toString().toStdString()));
    r.argv0 = argv.at(0);
    r.args.assign(argv.begin() + 1, argv.end());
    r.exitCode = run["exit_code"].toInt();
    // A reader sometimes got two lines in one chunk; the stand-in writes
    // each line on its own, while unended text stays one write.
    for (const auto& chunk : run["chunks_hex"].toArray()) {
        const std::string bytes = slashes(QByteArray::fromHex(chunk.toString().toLatin1()).toStdString());
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
            r.writes.push_back(bytes.substr(start, end + 2 - start));
        if (start < bytes.size())
            r.writes.push_back(bytes.substr(start));
    }
    r.log = slashes(readFile(dir + "log.txt"));
    const std::string realVersion = "eac3to v3.27\r\n";
    EXPECT_EQ(r.log.substr(0, realVersion.size()), realVersion);
    r.log.replace(0, realVersion.size() - 2, "eac3to v3.27 (Velmora stand-in)");
    return r;
}

// The recorded tracks, laid out as on the recording machine.
void makeRecordingFolders(const ScratchDir& dir)
{
    for (const char* input : {"surround51.ac3", "stereo24.wav", "movie.ts"})
        writeSource(dir.path() / "D:/Audio" / input);
    std::filesystem::create_directories(dir.path() / "C:/Velmora/eac3to");
    for (const char* run : {"01-ac3-wavs", "02-ac3-wav-res-down", "03-wav-ac3", "05-wav-fps", "07-missing",
                            "16-ts-wav", "19-bad-option"})
        std::filesystem::create_directories(dir.path() / "D:/Audio/out" / run);
}

std::vector<std::string> createdFiles(const std::vector<std::string>& writes)
{
    static const std::regex creating("(?:a02 )?Creating file \"([^\"]+)\"\\.\\.\\. *\r\n");
    std::vector<std::string> files;
    std::smatch m;
    for (const auto& w : writes)
        if (std::regex_match(w, m, creating))
            files.push_back(m[1]);
    return files;
}

struct Format {
    bool ac3 = false;
    int channels = 0, sampleRate = 0, bits = 0;
};

// Reads back what a destination file claims to be.
Format formatOf(const std::string& bytes)
{
    Format f;
    const auto u16 = [&](std::size_t at) { return int(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8); };
    if (bytes.size() >= 2 && bytes[0] == 0x0B && bytes[1] == 0x77) {
        f.ac3 = true;
    } else if (bytes.size() >= 44 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 8, "WAVEfmt ") == 0) {
        f.channels = u16(22);
        f.sampleRate = u16(24) | u16(26) << 16;
        f.bits = u16(34);
    }
    return f;
}

struct RecordedCase {
    const char* name;
    Format written; // each file written, when the run succeeds
};

void PrintTo(const RecordedCase& c, std::ostream* os) { *os << c.name; }

class converterRecordedRun : public testing::TestWithParam<RecordedCase> {};

TEST_P(converterRecordedRun, ConsoleLogAndFilesMatchTheRealConverter)
{
    const RecordedCase& c = GetParam();
    ScratchDir dir;
    makeRecordingFolders(dir);
    const Recording expected = loadRecording(c.name);

    const RunResult run = runConverter(expected.args, {expected.argv0, dir.path().string()});

    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, expected.exitCode);
    EXPECT_EQ(normalized(run.writes), normalized(expected.writes));
    EXPECT_EQ(normalized(readFile(dir.path() / "C:/Velmora/log.txt")), normalized(expected.log));

    // A failed run leaves no file behind: it reads back as no format at all.
    for (const auto& file : createdFiles(expected.writes)) {
        EXPECT_EQ(std::filesystem::exists(dir.path() / file), expected.exitCode == 0) << file;
        const std::string bytes = readFile(dir.path() / file);
        const Format f = formatOf(bytes);
        EXPECT_EQ(f.ac3, c.written.ac3) << file;
        EXPECT_EQ(f.channels, c.written.channels) << file;
        EXPECT_EQ(f.sampleRate, c.written.sampleRate) << file;
        EXPECT_EQ(f.bits, c.written.bits) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, converterRecordedRun,
    testing::Values(RecordedCase{"01-ac3-wavs", {false, 1, 48000, 24}},
                    RecordedCase{"02-ac3-wav-res-down", {false, 6, 44100, 16}},
                    RecordedCase{"03-wav-ac3", {true, 0, 0, 0}},
                    RecordedCase{"05-wav-fps", {false, 2, 48000, 24}},
                    RecordedCase{"07-missing", {}},
                    RecordedCase{"08-unwritable", {}},
                    RecordedCase{"16-ts-wav", {false, 6, 48000, 24}},
                    RecordedCase{"19-bad-option", {}}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return "run" + name;
    });

// Option combinations no recording shows: which steps the log reports
// between the track description and the destination file.
struct OptionsCase {
    const char* input;
    const char* output;
    std::vector<std::string> options;
    std::vector<std::string> steps;
};

TEST(converterOptions, StepsFollowFromTheOptions)
{
    const std::vector<OptionsCase> cases = {
        {"surround51.ac3", "o.wav", {"-23.976", "-ChangeTo25.000", "-resampleTo96000", "-down16"},
         {"Decoding with libav/ffmpeg...", "Changing FPS from 23.976 to 25.000...", "Resampling to 96kHz...",
          "Reducing depth from 64 to 16 bits...", "Writing WAV..."}},
        {"surround51.ac3", "o.ac3", {"-640"},
         {"Decoding with libav/ffmpeg...", "Encoding AC3 <640kbps> with libAften..."}},
        {"surround51.ac3", "o.ac3", {}, {}},
        // Rates equal to the track's change nothing; options ignore case.
        {"stereo24.wav", "o.wav", {"-resampleto48000", "-changeto24.000", "-24.000", "-r8brain", "-full", "-no2ndpass"},
         {"Reading WAV...", "Writing WAV..."}},
        {"stereo24.wav", "o.WAVs", {"-resampleTo88200"},
         {"Reading WAV...", "Resampling to 88.2kHz...", "Reducing depth from 64 to 24 bits...", "Writing WAVs..."}},
        {"surround51.ac3", "o.wav", {"-ChangeTo25.000"},
         {"Decoding with libav/ffmpeg...",
          "The source frame rate is not known, -ChangeTo25.000 is ignored.  <WARNING>",
          "Reducing depth from 64 to 24 bits...", "Writing WAV..."}},
        {"movie.ts", "o.wav", {"-ChangeTo23.976"},
         {"Track 2 is used for destination file \"o.wav\".", "[a02] Extracting audio track number 2...",
          "[a02] Decoding with libav/ffmpeg...", "[a02] Applying RAW/PCM delay...",
          "[a02] Changing FPS from 25.000 to 23.976...", "[a02] Reducing depth from 64 to 24 bits...",
          "[a02] Writing WAV..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
        ScratchDir dir;
        writeSource(dir.path() / c.input);
        std::vector<std::string> args = {dir / c.input, dir / c.output};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("-log=" + (dir / "log.txt"));

        const RunResult run = runConverter(args);

        EXPECT_EQ(run.exitCode, 0);
        // Progress lines only come with -progressnumbers.
        for (const auto& w : run.writes)
            EXPECT_EQ(w.find('%'), std::string::npos) << w;
        const auto log = crlfLines(readFile(dir / "log.txt"));
        // After the rule: the track's description, one line or three for the TS.
        const auto rule = std::find(log.begin(), log.end(), std::string(78, '-'));
        const auto body = rule == log.end() ? log.end() : rule + 1 + (std::string(c.input) == "movie.ts" ? 3 : 1);
        const auto creating = std::find_if(log.begin(), log.end(), [](const std::string& l) {
            return l.find("Creating file") != std::string::npos;
        });
        ASSERT_LE(body, creating);
        EXPECT_EQ(std::vector<std::string>(body, creating), c.steps);
        EXPECT_EQ(log.back(), "Done.");
    }
}

TEST(converterOptions, UnknownOptionsAreRejectedBeforeAnythingElse)
{
    ScratchDir dir;
    writeSource(dir.path() / "in.wav");
    for (const std::string option : {"-bogusoption", "-resampleTo12345", "-down8", "-ChangeTo26.000", "-999", "extra"}) {
        SCOPED_TRACE(option);
        // The source is missing too, but the option is what gets reported.
        const RunResult run = runConverter(
            {dir / "missing.ac3", dir / "out.wav", option, "-progressnumbers", "-log=" + (dir / "log.txt")});
        const std::string name = option[0] == '-' ? option.substr(1) : option;
        const std::string error = "Command line parameter \"" + name + "\" is unknown.";

        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output(), std::string(80, '\b') + std::string(79 - error.size(), ' ') + "\r\n");
        EXPECT_EQ(crlfLines(readFile(dir / "log.txt")).back(), error + "  <ERROR>");
        EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
    }
}

} // namespace
} // namespace converter_test
