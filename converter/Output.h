#pragma once
// The destination files. No audio is converted: a WAV gets a few
// milliseconds of silence in the right format, an AC3 a single sync word.
#include "Tracks.h"

#include <string>
#include <string_view>
#include <vector>

namespace standin {

enum class OutputKind { None, WavSet, Wav, Ac3, Unsupported };

// Named by the destination's extension: "WAVs" is one WAV per channel.
OutputKind outputKind(std::string_view path);

struct AudioFormat {
    int channels = 2;
    int sampleRate = 48000;
    int bits = 24;
};

struct OutputFile {
    std::string path;
    AudioFormat format;
    unsigned channelMask = 0;
};

// The files a destination stands for: "x.WAVs" is x.L.wav, x.R.wav, ...
std::vector<OutputFile> outputFiles(std::string_view path, OutputKind kind,
                                    const std::vector<std::string_view>& channelNames,
                                    AudioFormat format);

// False when the file cannot be created.
bool writeOutputFile(const OutputFile& file, OutputKind kind);

} // namespace standin
