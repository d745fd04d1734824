#pragma once
// What the first bytes of a source must be for its kind. The stand-in does
// not decode audio, but like the real converter it does not take a file
// for what its name says when its content is something else.
#include <cstddef>
#include <string>
#include <string_view>

namespace standin {

enum class Signature {
    Wav,       // "RIFF", then "WAVE" at 8
    W64,       // the riff GUID, then the wave GUID at 24
    Ac3,       // sync word 0B 77
    Dts,       // core sync 7F FE 80 01, or a DTS-HD file's "DTSHDHDR"
    Flac,      // "fLaC"
    MpegAudio, // frame sync: FF, then the top three bits set; or an "ID3" tag
    Adts,      // AAC frame sync: FF, then the top four bits set
    Mlp,       // major sync F8 72 6F BA (TrueHD) or BB (MLP) after a 4-byte unit header
    Ts,        // packet sync 47
    M2ts,      // 4-byte time code, then packet sync 47
    Mkv,       // EBML 1A 45 DF A3
    MpegPs,    // pack start 00 00 01 BA
};

// Bytes read from the start of a source to check it.
inline constexpr std::size_t kSignatureBytes = 64;

bool hasSignature(Signature kind, std::string_view head);

// The first kSignatureBytes bytes of a file (fewer when it is shorter).
std::string fileHead(const std::string& path);

} // namespace standin
