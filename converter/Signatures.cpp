/*
 * Checks whether a source's leading bytes match the fixed pattern for a Signature kind, and reads
 * those leading bytes from a file. fileHead returns at most kSignatureBytes bytes, and
 * hasSignature tests them through at and byteAt. Both helpers treat a head that is too short as a
 * mismatch instead of reading past its end.
 */
#include "Signatures.h"

#include <fcntl.h>
#include <unistd.h>

namespace standin {
namespace {

bool at(std::string_view head, std::size_t offset, std::string_view bytes)
{
    return head.size() >= offset + bytes.size() && head.substr(offset, bytes.size()) == bytes;
}

// Past the end of head it returns 0x100, which equals no byte value. Because 0x100 & 0xE0 and
// 0x100 & 0xF0 are both 0, the masked sync tests fail too.
unsigned byteAt(std::string_view head, std::size_t offset)
{
    return offset < head.size() ? static_cast<unsigned char>(head[offset]) : 0x100;
}

using namespace std::string_view_literals;
// These two 16-byte patterns are compared only for W64, at offsets 0 and 24.
constexpr auto kRiffGuid = "riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00"sv;
constexpr auto kWaveGuid = "wave\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A"sv;

} // namespace

bool hasSignature(Signature kind, std::string_view head)
{
    switch (kind) {
    case Signature::Wav: return at(head, 0, "RIFF") && at(head, 8, "WAVE");
    case Signature::W64: return at(head, 0, kRiffGuid) && at(head, 24, kWaveGuid);
    case Signature::Ac3: return at(head, 0, "\x0B\x77");
    case Signature::Dts: return at(head, 0, "\x7F\xFE\x80\x01") || at(head, 0, "DTSHDHDR");
    case Signature::Flac: return at(head, 0, "fLaC");
    case Signature::MpegAudio: return (byteAt(head, 0) == 0xFF && (byteAt(head, 1) & 0xE0) == 0xE0) || at(head, 0, "ID3");
    case Signature::Adts: return byteAt(head, 0) == 0xFF && (byteAt(head, 1) & 0xF0) == 0xF0;
    case Signature::Mlp: return at(head, 4, "\xF8\x72\x6F\xBA") || at(head, 4, "\xF8\x72\x6F\xBB");
    case Signature::Ts: return byteAt(head, 0) == 0x47;
    case Signature::M2ts: return byteAt(head, 4) == 0x47;
    case Signature::Mkv: return at(head, 0, "\x1A\x45\xDF\xA3");
    // The sv suffix is needed here because the pattern begins with NUL bytes, and a plain literal
    // would be cut off at the first one, leaving an empty pattern.
    case Signature::MpegPs: return at(head, 0, "\x00\x00\x01\xBA"sv);
    }
    return false;
}

std::string fileHead(const std::string& path)
{
    std::string head(kSignatureBytes, '\0');
    // When the file cannot be opened the head is empty, and an empty head matches no signature.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        // A short read just continues the loop; only end of file or a read error stops it.
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    // Trimming to what was read keeps the zero fill from being taken for file content.
    head.resize(got);
    return head;
}

} // namespace standin
