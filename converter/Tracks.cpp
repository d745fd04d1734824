/*
 * Builds the fixed set of pretend tracks, picks one by the input's extension, and computes the
 * percentages shown while a track's bytes are read. Builder functions fill a Track, and some start
 * from another builder and override fields. trackFor keeps every track in a static table built on
 * first call and returns pointers into that table, which stay valid for the rest of the run.
 * progressValues turns a track's byte count and block limit into the list of distinct percentages.
 */
#include "Tracks.h"

#include "Text.h"

#include <algorithm>
#include <utility>

namespace standin {
namespace {

// The views point at string literals, so they stay valid wherever a Track's copy of the vector
// goes.
const std::vector<std::string_view> k51 = {"L", "R", "C", "LFE", "SL", "SR"};
const std::vector<std::string_view> k20 = {"L", "R"};

// 5.1 AC3 at 448 kbps for one minute, as in the recorded AC3 runs.
Track ac3Track()
{
    Track t;
    t.signature = Signature::Ac3;
    t.description = {"AC3, 5.1 channels, 0:01:00, 448kbps, 48kHz"};
    t.channelNames = k51;
    t.ac3 = true;
    t.decoderLine = "Decoding with libav/ffmpeg...";
    // 448000 / 8 * 60 = 3,360,000 bytes.
    t.bytes = 448000 / 8 * 60;
    t.analyzeBlocks = 1;
    return t;
}

// 40 s of 24-bit stereo PCM, as in the recorded WAV runs.
Track wavTrack()
{
    Track t;
    t.signature = Signature::Wav;
    t.description = {"WAV, 2.0 channels, 0:00:40, 24 bits, 2304kbps, 48kHz"};
    t.channelNames = k20;
    t.bits = 24;
    t.readLine = "Reading WAV...";
    // 2304 kbps is 48 kHz × 24 bits × 2 channels. 2304000 / 8 * 40 = 11,520,000, plus 44, gives
    // 11,520,044 bytes.
    t.bytes = 2304000 / 8 * 40 + 44;
    t.analyzeBlocks = 2;
    return t;
}

// The tracks below are not among the recorded runs: their texts are made up
// in the same style.

// DTS, and the DTS-HD kinds under their own names.
Track dtsTrack(std::string_view description, int bits, long long bytes)
{
    Track t;
    t.signature = Signature::Dts;
    t.description = {description};
    t.channelNames = k51;
    t.bits = bits;
    t.decoderLine = "Decoding with libDcaDec DTS Decoder...";
    t.bytes = bytes;
    t.analyzeBlocks = 1;
    return t;
}

Track w64Track()
{
    // Only the kind, description and read line differ from the WAV track.
    Track t = wavTrack();
    t.signature = Signature::W64;
    t.description = {"W64, 2.0 channels, 0:00:40, 24 bits, 2304kbps, 48kHz"};
    t.readLine = "Reading W64...";
    return t;
}

Track flacTrack()
{
    Track t;
    t.signature = Signature::Flac;
    t.description = {"FLAC, 2.0 channels, 0:00:40, 24 bits, 48kHz"};
    t.channelNames = k20;
    t.bits = 24;
    t.decoderLine = "Decoding with libFlac...";
    t.bytes = 7000000;
    t.analyzeBlocks = 1;
    return t;
}

// Lossy stereo, one minute: MPEG audio layers 1-3 and AAC.
Track lossyStereoTrack(Signature signature, std::string_view description, int kbps)
{
    Track t;
    t.signature = signature;
    t.description = {description};
    t.channelNames = k20;
    t.decoderLine = "Decoding with libav/ffmpeg...";
    // 1000LL keeps the product in long long. For example, 320 kbps gives 320000 / 8 * 60 =
    // 2,400,000 bytes.
    t.bytes = kbps * 1000LL / 8 * 60;
    t.analyzeBlocks = 1;
    return t;
}

Track mlpTrack()
{
    Track t;
    t.signature = Signature::Mlp;
    t.description = {"TrueHD, 5.1 channels, 0:01:00, 24 bits, 48kHz"};
    t.channelNames = k51;
    t.bits = 24;
    t.decoderLine = "Decoding with libav/ffmpeg...";
    t.bytes = 9000000;
    t.analyzeBlocks = 1;
    return t;
}

// The recorded TS: MPEG-2 video and 5.1 AC3 with a delay; the other
// containers alike under their own names.
Track containerTrack(Signature signature, std::string_view description)
{
    // The container reuses the AC3 track's channels and decoder line. Its description lists the
    // container, then its video and audio tracks. Setting analyzeBlocks to 0 makes progress cover
    // the whole file: 270,000 bytes is two 262,144-byte blocks.
    Track t = ac3Track();
    t.signature = signature;
    t.description = {description, "1: MPEG2, 320x240 25p (4:3)", "2: AC3, 5.1 channels, 448kbps, 48kHz, -6ms"};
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
    // The table is built once on first call. Every name is distinct, so the order does not change
    // which track is found. "mpa" reuses the MP2 description.
    static const std::pair<std::string_view, Track> tracks[] = {
        {"wav", wavTrack()},
        {"w64", w64Track()},
        {"mp1", lossyStereoTrack(Signature::MpegAudio, "MP1, 2.0 channels, 0:01:00, 384kbps, 48kHz", 384)},
        {"mp2", lossyStereoTrack(Signature::MpegAudio, "MP2, 2.0 channels, 0:01:00, 256kbps, 48kHz", 256)},
        {"mp3", lossyStereoTrack(Signature::MpegAudio, "MP3, 2.0 channels, 0:01:00, 320kbps, 48kHz", 320)},
        {"mpa", lossyStereoTrack(Signature::MpegAudio, "MP2, 2.0 channels, 0:01:00, 256kbps, 48kHz", 256)},
        {"ac3", ac3Track()},
        {"dts", dtsTrack("DTS, 5.1 channels, 0:01:00, 1509kbps, 48kHz", 0, 1509000 / 8 * 60)},
        {"dtshd", dtsTrack("DTS Master Audio, 5.1 channels, 0:01:00, 24 bits, 48kHz", 24, 9000000)},
        {"dtsma", dtsTrack("DTS Master Audio, 5.1 channels, 0:01:00, 24 bits, 48kHz", 24, 9000000)},
        {"dtshr", dtsTrack("DTS Hi-Res, 5.1 channels, 0:01:00, 2046kbps, 48kHz", 0, 2046000 / 8 * 60)},
        {"aac", lossyStereoTrack(Signature::Adts, "AAC, 2.0 channels, 0:01:00, 192kbps, 48kHz", 192)},
        {"mlp", mlpTrack()},
        {"flac", flacTrack()},
        {"ts", containerTrack(Signature::Ts, "TS, 1 video track, 1 audio track, 0:00:10, 25p")},
        {"m2ts", containerTrack(Signature::M2ts, "M2TS, 1 video track, 1 audio track, 0:00:10, 25p")},
        {"mkv", containerTrack(Signature::Mkv, "MKV, 1 video track, 1 audio track, 0:00:10, 25p")},
        {"vob", containerTrack(Signature::MpegPs, "VOB, 1 video track, 1 audio track, 0:00:10, 25p")},
        {"mpg", containerTrack(Signature::MpegPs, "MPG, 1 video track, 1 audio track, 0:00:10, 25p")},
    };
    const auto ext = extension(inputPath);
    // Matching ignores case, so "X.WAV" finds the WAV track. A path with no extension matches
    // nothing and gets nullptr.
    for (const auto& [name, track] : tracks)
        if (equalsIgnoreCase(ext, name))
            return &track;
    return nullptr;
}

std::vector<Progress> progressValues(long long bytes, int maxBlocks)
{
    std::vector<Progress> values;
    // A zero or negative size yields no progress at all.
    if (bytes <= 0)
        return values;
    // This is ceiling division, so a partial last block counts. For example, 270,000 bytes gives 2
    // blocks.
    const long long blocks = (bytes + kBlockSize - 1) / kBlockSize;
    // A positive maxBlocks caps how many blocks are reported; 0 or less means all of them.
    const long long last = maxBlocks > 0 ? std::min<long long>(blocks, maxBlocks) : blocks;
    for (long long k = 1; k <= last; ++k) {
        // The last block is clamped to the size, so the final value reaches 100 once every block
        // is counted.
        const long long done = std::min(k * kBlockSize, bytes);
        // This rounds 100 * done / bytes half up. For the AC3 track, the first block gives
        // (52,428,800 + 3,360,000) / 6,720,000 = 8, since the exact 7.8 rounds to 8.
        const int percent = int((200 * done + bytes) / (2 * bytes));
        // Repeated percentages are dropped, so a file with more blocks than there are percent
        // steps still shows each value once.
        if (values.empty() || values.back().percent != percent)
            values.push_back({percent, done});
    }
    return values;
}

} // namespace standin
