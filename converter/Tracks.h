#pragma once
// The stand-in does not read audio: the input's extension picks one of these
// pretend tracks, modelled on the recorded runs, and everything it reports
// (description, progress steps) follows from the track.
#include "Signatures.h"

#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct Track {
    Signature signature = Signature::Wav; // what the file must start with
    std::vector<std::string_view> description;
    std::vector<std::string_view> channelNames; // WAVs file names, in order
    int sampleRate = 48000;
    int bits = 0;                  // source depth of lossless tracks, else 0
    bool ac3 = false;              // AC3 to ac3 needs no encoder
    std::string_view readLine;     // how the audio is read ("Reading WAV...")
    std::string_view decoderLine;  // how it is decoded, when it must be
    long long bytes = 0;           // file size the progress is counted in
    int analyzeBlocks = 0;         // blocks read to analyze it; 0 = the whole file
    // Container only: audio sits in a track of a file with video.
    bool container = false;
    int audioTrack = 0;
    std::string_view frameRate;    // video frame rate
    bool delay = false;            // audio has a delay to apply
    std::string_view videoTrailer; // reported at the end
};

// nullptr when the extension is none the stand-in knows: every kind the
// program's open dialog offers is known.
const Track* trackFor(std::string_view inputPath);

// The progress the real converter shows while reading `bytes` in its
// 256 KiB blocks: one value per block, rounded, repeats dropped.
inline constexpr long long kBlockSize = 262144;
struct Progress {
    int percent;
    long long position; // bytes read when it is shown
};
std::vector<Progress> progressValues(long long bytes, int maxBlocks = 0);

} // namespace standin
