/*
 * Prints what the real converter would for a conversion run without a script. runConversion checks
 * the source, the options and the destination in order, and fails with a logged error at the first
 * problem. Otherwise it builds a Conversion whose Plan is fixed up front from the options and the
 * track. Conversion::run then prints analyze progress, the track description and the processing
 * steps. Next come the process updates, with the destination files created partway through, and a
 * closing summary. Every line goes through one Transcript to the console and the log.
 */
#include "Conversion.h"

#include "Console.h"
#include "Log.h"
#include "Text.h"
#include "Transcript.h"

#include <chrono>
#include <cmath>
#include <sys/stat.h>

namespace standin {
namespace {

bool isFile(const std::string& path)
{
    struct stat st {};
    // An empty path, a failed stat and a directory all count as no file.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string sampleRateText(int hz)
{
    // 44100 gives "44.1kHz" and 88200 gives "88.2kHz"; other rates are cut to whole kHz, so 48000
    // gives "48kHz".
    switch (hz) {
    case 44100: return "44.1kHz";
    case 88200: return "88.2kHz";
    default: return std::to_string(hz / 1000) + "kHz";
    }
}

std::string quoted(std::string_view cpText) { return '"' + std::string(cpText) + '"'; }

// What one run does, decided from the track and the options before anything
// is printed.
struct Plan {
    OutputKind kind = OutputKind::None;
    bool pcmOut = false;
    std::string fpsFrom, fpsTo; // both set when the frame rate changes
    bool fpsUnknown = false;    // -ChangeTo without a rate to change from
    bool resample = false;
    bool encode = false;
    bool decode = false;
    AudioFormat format;
};

Plan makePlan(const Options& o, const Track& track)
{
    Plan p;
    p.kind = outputKind(o.output);
    p.pcmOut = p.kind == OutputKind::Wav || p.kind == OutputKind::WavSet;
    // A frame rate given on the command line wins over the track's own.
    const std::string from = o.sourceFps.empty() ? std::string(track.frameRate) : o.sourceFps;
    // Example: for a track at 23.976, -changeto25.000 sets fpsFrom to 23.976 and fpsTo to 25.000,
    // while -changeto23.976 sets neither, so no change is printed.
    if (!o.targetFps.empty()) {
        if (from.empty())
            p.fpsUnknown = true;
        else if (from != o.targetFps) {
            p.fpsFrom = from;
            p.fpsTo = o.targetFps;
        }
    }
    // Resampling happens only when the requested rate differs from the track's.
    p.resample = o.resampleTo != 0 && o.resampleTo != track.sampleRate;
    const bool dsp = !p.fpsTo.empty() || p.resample;
    // AC3 to AC3 at its own rate is copied untouched.
    p.encode = p.kind == OutputKind::Ac3 && (!track.ac3 || o.bitrate != 0 || dsp);
    // Decoding is shown only for tracks that name a decoder, and only when PCM is written or AC3
    // is encoded.
    p.decode = !track.decoderLine.empty() && (p.pcmOut || p.encode);
    p.format = outputFormat(o, track);
    return p;
}

// Number of progress updates shown before the destination is created: the
// real converter opens it once the first processed data reaches the writer.
std::size_t creationPoint(const Plan& plan, const Track& track, const std::vector<Progress>& progress)
{
    // The result is an update index: 0 creates the files before any update is shown.
    if (plan.kind == OutputKind::WavSet)
        return 1;
    if (plan.kind == OutputKind::Wav)
        return track.readLine.empty() ? 0 : 3;
    // The encoder buffers a good part of the track before its first frame.
    std::size_t i = 0;
    // Example for AC3: with updates at 10, 30, 50 and 60 percent, i stops at 3 and the files are
    // created after the fourth update. If no update reaches 55, they come after the last one.
    while (i < progress.size() && progress[i].percent < 55)
        ++i;
    return std::min(i + 1, progress.size());
}

class Conversion {
public:
    // The tag is "a0" followed by the track number for container sources, so track 2 gives "a02";
    // otherwise it is empty.
    Conversion(const Options& o, const Track& track, Transcript& t)
        : o_(o), track_(track), t_(t), plan_(makePlan(o, track)),
          tag_(track.container ? "a0" + std::to_string(track.audioTrack) : "")
    {
    }

    int run();

private:
    void steps();
    bool createFiles(const std::vector<Progress>& progress, std::size_t next);
    void finish();

    const Options& o_;
    const Track& track_;
    Transcript& t_;
    Plan plan_;
    std::string tag_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int Conversion::run()
{
    // Analyze updates are shown only with -progressnumbers and are derived from the track's
    // analyze block count.
    if (o_.progressNumbers)
        for (auto p : progressValues(track_.bytes, track_.analyzeBlocks))
            t_.console().progress("analyze", p.percent);
    for (auto line : track_.description)
        t_.say(line);
    if (plan_.kind == OutputKind::None)
        return 0; // only the source given: its description is all there is
    steps();

    const auto progress = progressValues(track_.bytes);
    const std::size_t createAt = creationPoint(plan_, track_, progress);
    // The loop runs to progress.size() inclusive, so a creation point after the last update is
    // still reached.
    for (std::size_t i = 0; i <= progress.size(); ++i) {
        // A failed creation ends the run with exit code 1 and no summary.
        if (i == createAt && !createFiles(progress, i))
            return 1;
        if (i < progress.size() && o_.progressNumbers)
            t_.console().progress("process", progress[i].percent);
    }
    finish();
    return 0;
}

void Conversion::steps()
{
    if (track_.container) {
        t_.say("Track " + std::to_string(track_.audioTrack) + " is used for destination file "
               + quoted(toCp1251(fileName(o_.output))) + ".");
        t_.say("Extracting audio track number " + std::to_string(track_.audioTrack) + "...", tag_);
    }
    if (!track_.readLine.empty())
        t_.say(track_.readLine, tag_);
    if (plan_.decode)
        t_.say(track_.decoderLine, tag_);
    if (track_.delay && plan_.pcmOut)
        t_.say("Applying RAW/PCM delay...", tag_);
    if (plan_.fpsUnknown)
        t_.warn("The source frame rate is not known, -ChangeTo" + o_.targetFps + " is ignored.");
    if (!plan_.fpsTo.empty())
        t_.say("Changing FPS from " + plan_.fpsFrom + " to " + plan_.fpsTo + "...", tag_);
    if (plan_.resample)
        t_.say("Resampling to " + sampleRateText(o_.resampleTo) + "...", tag_);
    // Decoding, a frame rate change, resampling or -down each bring the depth reduction line, but
    // only when the destination is PCM.
    const bool processed = plan_.decode || !plan_.fpsTo.empty() || plan_.resample || o_.downBits;
    if (plan_.pcmOut && processed)
        t_.say("Reducing depth from 64 to " + std::to_string(plan_.format.bits) + " bits...", tag_);
    if (plan_.kind == OutputKind::WavSet)
        t_.say("Writing WAVs...", tag_);
    if (plan_.kind == OutputKind::Wav)
        t_.say("Writing WAV...", tag_);
    // Without a bit rate option, tracks with more than two channels show 640 kbps and the others
    // 384.
    if (plan_.encode)
        t_.say("Encoding AC3 <" + std::to_string(o_.bitrate ? o_.bitrate : track_.channelNames.size() > 2 ? 640 : 384)
               + "kbps> with libAften...", tag_);
}

// Creates the destination files where the run has got to; on failure reports
// as the real converter does and tells the caller to stop.
bool Conversion::createFiles(const std::vector<Progress>& progress, std::size_t next)
{
    // Files are created in order, and the first failure stops the loop; files already written
    // stay.
    for (const auto& file : outputFiles(o_.output, plan_.kind, track_.channelNames, plan_.format)) {
        const std::string shown = quoted(toCp1251(file.path));
        t_.say("Creating file " + shown + "...", tag_);
        if (writeOutputFile(file, plan_.kind))
            continue;
        t_.fail("The destination file " + shown + " could not be created.");
        t_.fail("Writing the destination file failed.");
        // The reading side is a block ahead when the writer gives up.
        long long position = track_.bytes;
        // When updates remain, the next one is shown and its position reported. When the failure
        // comes after the last update, the whole track size is reported.
        if (next < progress.size()) {
            if (o_.progressNumbers)
                t_.console().progress("process", progress[next].percent);
            position = progress[next].position;
        }
        t_.fail("Aborted at file position " + std::to_string(position) + ".");
        return false;
    }
    return true;
}

void Conversion::finish()
{
    if (track_.bits) {
        t_.say("The original audio track has a constant bit depth of " + std::to_string(track_.bits) + " bits.");
        if (plan_.pcmOut)
            t_.say("The processed audio track has a constant bit depth of " + std::to_string(plan_.format.bits)
                   + " bits.");
    }
    if (!track_.videoTrailer.empty())
        t_.say(track_.videoTrailer);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Rounded to the nearest second and never below one, so a run of 0.3 s reports "1 second."
    const long seconds = std::max(1L, std::lround(elapsed));
    t_.say("eac3to processing took " + std::to_string(seconds) + (seconds == 1 ? " second." : " seconds."));
    t_.say("Done.");
}

} // namespace

AudioFormat outputFormat(const Options& o, const Track& track)
{
    // Channels always follow the track. The rate follows -resampleto and the depth follows -down;
    // otherwise they are the track's rate and 24 bits.
    AudioFormat f;
    f.channels = int(track.channelNames.size());
    f.sampleRate = o.resampleTo ? o.resampleTo : track.sampleRate;
    f.bits = o.downBits ? o.downBits : 24;
    return f;
}

int runConversion(const Options& o, int argc, char** argv, int progressDelayMs)
{
    Console console(progressDelayMs);
    Log log(o.logPath, logCommandLine(argc, argv));
    Transcript t(console, log);
    // Each failure below saves the log before returning 1, so the log ends with the error.
    const auto fail = [&](const std::string& text, const std::string& prefix = {}) {
        t.fail(text, prefix);
        log.save();
        return 1;
    };

    // Without a source, the usage text is shown and no log is saved.
    if (o.input.empty()) {
        console.line(kVersionLine);
        console.line("Usage: eac3to sourcefile [destfile] [-options]");
        return 1;
    }
    // The real converter sends 80 backspaces ahead of this one error.
    if (o.unknown)
        return fail("Command line parameter " + quoted(toCp1251(*o.unknown)) + " is unknown.",
                    std::string(80, '\b'));
    if (!isFile(o.input))
        return fail("Source file " + quoted(toCp1251(o.input)) + " not found.");
    // A known extension on content of another kind is no more detected
    // than an unknown one.
    const Track* track = trackFor(o.input);
    // The track is looked up by the source path, and its signature must then match the file's
    // first bytes.
    if (!track || !hasSignature(track->signature, fileHead(o.input)))
        return fail("The format of the source file could not be detected.");
    if (outputKind(o.output) == OutputKind::Unsupported)
        return fail("The format of the destination file is not supported.");
    Conversion conversion(o, *track, t);
    const int code = conversion.run();
    log.save();
    return code;
}

} // namespace standin
