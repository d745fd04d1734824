/*
 * Builds and writes the destination files. outputKind picks the kind from the extension.
 * outputFiles expands a destination into files, each with its format and channel mask.
 * writeOutputFile creates each file, writing either a short silent WAV built by wavBytes or a
 * 128-byte AC3 stub.
 */
#include "Output.h"

#include "Console.h"
#include "Text.h"

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace standin {
namespace {

unsigned speakerBit(std::string_view name)
{
    // Channel mask bits for the known speaker names; any other name contributes 0.
    static const std::pair<std::string_view, unsigned> bits[] = {
        {"L", 0x1}, {"R", 0x2}, {"C", 0x4}, {"LFE", 0x8}, {"SL", 0x200}, {"SR", 0x400}};
    for (auto [n, bit] : bits)
        if (n == name)
            return bit;
    return 0;
}

// Little-endian byte order, as RIFF requires.
void put16(std::string& s, unsigned v)
{
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}

void put32(std::string& s, std::uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// PCM for plain stereo 16-bit, WAVE_FORMAT_EXTENSIBLE otherwise, as
// players expect for more channels or deeper samples.
std::string wavBytes(const AudioFormat& f, unsigned channelMask)
{
    // Example: 2 channels of 24 bits at 48000 Hz give blockAlign 6 and 480 × 6 = 2880 data bytes;
    // at 44100 Hz the data holds 441 frames.
    const unsigned blockAlign = unsigned(f.channels * f.bits / 8);
    const std::uint32_t dataBytes = std::uint32_t(f.sampleRate / 100) * blockAlign; // 10 ms
    // In that example the fmt chunk is 16 bytes plus 24 of extension, 40 in all, so the RIFF size
    // field is 4 + 8 + 40 + 8 + 2880 = 2940.
    const bool extensible = f.channels > 2 || f.bits > 16;
    std::string fmt;
    put16(fmt, extensible ? 0xFFFE : 1);
    put16(fmt, unsigned(f.channels));
    put32(fmt, std::uint32_t(f.sampleRate));
    put32(fmt, std::uint32_t(f.sampleRate) * blockAlign);
    put16(fmt, blockAlign);
    put16(fmt, unsigned(f.bits));
    if (extensible) {
        put16(fmt, 22);
        put16(fmt, unsigned(f.bits));
        put32(fmt, channelMask);
        // KSDATAFORMAT_SUBTYPE_PCM
        const unsigned char pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.append(reinterpret_cast<const char*>(pcm), sizeof pcm);
    }
    std::string out = "RIFF";
    put32(out, std::uint32_t(4 + 8 + fmt.size() + 8 + dataBytes));
    out += "WAVEfmt ";
    put32(out, std::uint32_t(fmt.size()));
    out += fmt;
    out += "data";
    put32(out, dataBytes);
    out.append(dataBytes, '\0');
    return out;
}

} // namespace

OutputKind outputKind(std::string_view path)
{
    if (path.empty())
        return OutputKind::None;
    const auto ext = extension(path);
    if (equalsIgnoreCase(ext, "wavs"))
        return OutputKind::WavSet;
    if (equalsIgnoreCase(ext, "wav"))
        return OutputKind::Wav;
    if (equalsIgnoreCase(ext, "ac3"))
        return OutputKind::Ac3;
    return OutputKind::Unsupported;
}

std::vector<OutputFile> outputFiles(std::string_view path, OutputKind kind,
                                    const std::vector<std::string_view>& channelNames,
                                    AudioFormat format)
{
    std::vector<OutputFile> files;
    if (kind != OutputKind::WavSet) {
        // All channels share one file, so their bits are ORed: L, R, C, LFE, SL and SR give 0x60F.
        unsigned mask = 0;
        for (auto name : channelNames)
            mask |= speakerBit(name);
        files.push_back({std::string(path), format, mask});
        return files;
    }
    // Each per-channel file is mono and carries only its own channel's bit.
    AudioFormat mono = format;
    mono.channels = 1;
    for (auto name : channelNames)
        files.push_back({std::string(stem(path)) + "." + std::string(name) + ".wav", mono, speakerBit(name)});
    return files;
}

bool writeOutputFile(const OutputFile& file, OutputKind kind)
{
    const int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (kind == OutputKind::Ac3)
        Console::writeTo(fd, std::string("\x0B\x77", 2) + std::string(126, '\0'));
    else
        Console::writeTo(fd, wavBytes(file.format, file.channelMask));
    // A failing close counts as a failed creation.
    return ::close(fd) == 0;
}

} // namespace standin
