#include "Tracks.h"

#include "Text.h"

#include <algorithm>
#include <utility>

namespace standin {
namespace {

const std::vector<std::string_view> k51 = {"L", "R", "C", "LFE", "SL", "SR"};
const std::vector<std::string_view> k20 = {"L", "R"};

// 5.1 AC3 at 448 kbps for one minute, as in the recorded AC3 runs.
Track ac3Track()
{
    Track t;
    t.description = {"AC3, 5.1 channels, 0:01:00, 448kbps, 48kHz"};
    t.channelNames = k51;
    t.ac3 = true;
    t.decoderLine = "Decoding with libav/ffmpeg...";
    t.bytes = 448000 / 8 * 60;
    t.analyzeBlocks = 1;
    return t;
}

// Not among the recorded runs; texts in the same style.
Track dtsTrack()
{
    Track t;
    t.description = {"DTS, 5.1 channels, 0:01:00, 1509kbps, 48kHz"};
    t.channelNames = k51;
    t.decoderLine = "Decoding with libDcaDec DTS Decoder...";
    t.bytes = 1509000 / 8 * 60;
    t.analyzeBlocks = 1;
    return t;
}

// 40 s of 24-bit stereo PCM, as in the recorded WAV runs.
Track wavTrack()
{
    Track t;
    t.description = {"WAV, 2.0 channels, 0:00:40, 24 bits, 2304kbps, 48kHz"};
    t.channelNames = k20;
    t.bits = 24;
    t.readLine = "Reading WAV...";
    t.bytes = 2304000 / 8 * 40 + 44;
    t.analyzeBlocks = 2;
    return t;
}

// Not among the recorded runs; texts in the same style.
Track flacTrack()
{
    Track t;
    t.description = {"FLAC, 2.0 channels, 0:00:40, 24 bits, 48kHz"};
    t.channelNames = k20;
    t.bits = 24;
    t.decoderLine = "Decoding with libFlac...";
    t.bytes = 7000000;
    t.analyzeBlocks = 1;
    return t;
}

// The recorded TS: MPEG-2 video and 5.1 AC3 with a delay; M2TS alike.
Track transportTrack(std::string_view name)
{
    Track t = ac3Track();
    if (name == "TS")
        t.description = {"TS, 1 video track, 1 audio track, 0:00:10, 25p"};
    else
        t.description = {"M2TS, 1 video track, 1 audio track, 0:00:10, 25p"};
    t.description.push_back("1: MPEG2, 320x240 25p (4:3)");
    t.description.push_back("2: AC3, 5.1 channels, 448kbps, 48kHz, -6ms");
    t.bytes = 270000;
    t.analyzeBlocks = 0;
    t.container = true;
    t.audioTrack = 2;
    t.frameRate = "25.000";
    t.delay = true;
    t.videoTrailer = "Video track 1 contains 249 frames.";
    return t;
}

} // namespace

const Track* trackFor(std::string_view inputPath)
{
    static const std::pair<std::string_view, Track> tracks[] = {
        {"ac3", ac3Track()},
        {"dts", dtsTrack()},
        {"wav", wavTrack()},
        {"flac", flacTrack()},
        {"ts", transportTrack("TS")},
        {"m2ts", transportTrack("M2TS")},
    };
    const auto ext = extension(inputPath);
    for (const auto& [name, track] : tracks)
        if (equalsIgnoreCase(ext, name))
            return &track;
    return nullptr;
}

std::vector<Progress> progressValues(long long bytes, int maxBlocks)
{
    std::vector<Progress> values;
    if (bytes <= 0)
        return values;
    const long long blocks = (bytes + kBlockSize - 1) / kBlockSize;
    const long long last = maxBlocks > 0 ? std::min<long long>(blocks, maxBlocks) : blocks;
    for (long long k = 1; k <= last; ++k) {
        const long long done = std::min(k * kBlockSize, bytes);
        const int percent = int((200 * done + bytes) / (2 * bytes));
        if (values.empty() || values.back().percent != percent)
            values.push_back({percent, done});
    }
    return values;
}

} // namespace standin
