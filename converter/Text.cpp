/*
 * Converts UTF-8 text to code page 1251, decodes backslash escapes, pads console lines, compares
 * ASCII text without regard to case, and splits paths. toCp1251 copies ASCII bytes directly and
 * decodes each other sequence with decodeUtf8. It then looks the code point up in cp1251Table,
 * which iconv builds once on first use. The comparison helpers share lower, and stem and extension
 * both work from fileName.
 */
#include "Text.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <iconv.h>
#include <map>

namespace standin {
namespace {

// Unicode code point -> cp1251 byte, built once from glibc's table.
const std::map<char32_t, char>& cp1251Table()
{
    // The static is filled by the lambda on first call only. If iconv_open fails the table stays
    // empty, and every non-ASCII character then becomes '?'.
    static const std::map<char32_t, char> table = [] {
        std::map<char32_t, char> t;
        iconv_t cd = iconv_open("UTF-32LE", "CP1251");
        if (cd == iconv_t(-1))
            return t;
        // Only bytes 0x80 to 0xFF are mapped, since toCp1251 copies ASCII without a lookup.
        for (int b = 0x80; b <= 0xFF; ++b) {
            char in = char(b);
            std::array<unsigned char, 4> out{};
            char* inp = &in;
            char* outp = reinterpret_cast<char*>(out.data());
            std::size_t inLeft = 1, outLeft = out.size();
            // Requiring outLeft to be 0 accepts only a full four-byte UTF-32 result. Bytes that
            // iconv rejects get no entry in the table.
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != std::size_t(-1) && outLeft == 0) {
                // The bytes are assembled little-endian. out[3] is widened to char32_t first so
                // the shift by 24 cannot overflow an int.
                char32_t cp = out[0] | out[1] << 8 | out[2] << 16 | char32_t(out[3]) << 24;
                t.emplace(cp, char(b));
            }
            // Resetting the conversion state after each byte keeps a failed byte from affecting
            // the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}

// Length of the UTF-8 sequence at s[i] and its code point; 0 if invalid.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp)
{
    auto byte = [&](std::size_t k) { return std::uint8_t(s[k]); };
    const std::uint8_t lead = byte(i);
    std::size_t len;
    // 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms. Leads
    // above 0xF4 would exceed U+10FFFF, and continuation bytes are never leads. Example: D0 96
    // gives len 2 and cp 0x10, then 0x10 << 6 | 0x16 = U+0416.
    if (lead >= 0xC2 && lead <= 0xDF) { len = 2; cp = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { len = 3; cp = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { len = 4; cp = lead & 0x07; }
    else return 0;
    // A sequence cut off at the end of the input is invalid.
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (byte(i + k) & 0x3F);
    }
    // The table is indexed by len and rejects overlong forms. For example, E0 80 80 decodes to 0,
    // which is below 0x800. Surrogate code points are rejected as well.
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative char values.
char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

} // namespace

std::string toCp1251(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (std::uint8_t(utf8[i]) < 0x80) {
            out += utf8[i++];
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        // An invalid lead byte is copied alone, and decoding resumes at the next byte.
        if (len == 0) {
            out += utf8[i++];
            continue;
        }
        const auto& table = cp1251Table();
        auto it = table.find(cp);
        // Code points that code page 1251 lacks become '?'.
        out += it != table.end() ? it->second : '?';
        i += len;
    }
    return out;
}

std::string decodeEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that is the last character is kept as written.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[i + 1];
        switch (next) {
        case 'r': out += '\r'; ++i; continue;
        case 'n': out += '\n'; ++i; continue;
        case 't': out += '\t'; ++i; continue;
        case '0': out += '\0'; ++i; continue;
        case '\\': out += '\\'; ++i; continue;
        case 'x':
            // The escape needs two hex digits. For example, "\x41" yields 'A', and i += 3 plus the
            // loop's ++i skips all four characters. "\x4" fails the test and is kept as written.
            if (i + 3 < text.size() && hexValue(text[i + 2]) >= 0 && hexValue(text[i + 3]) >= 0) {
                out += char(hexValue(text[i + 2]) << 4 | hexValue(text[i + 3]));
                i += 3;
                continue;
            }
            break;
        default:
            break;
        }
        // For an unknown escape only the backslash is copied here, and the following character is
        // handled on the next pass.
        out += text[i];
    }
    return out;
}

std::string padding(std::size_t textLength)
{
    // For example, a 70-character text gets 9 blanks, and a text of 79 or more characters gets
    // none.
    return std::string(textLength < kLineWidth ? kLineWidth - textLength : 0, ' ');
}

std::string paddedLine(std::string_view text)
{
    std::string out(text);
    out += padding(text.size());
    out += "\r\n";
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::string_view fileName(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view stem(std::string_view path)
{
    const auto name = fileName(path);
    const auto dot = name.rfind('.');
    // Only the file name is searched for a dot, so "dir.x/file" is returned whole.
    if (dot == std::string_view::npos)
        return path;
    // This cuts the extension's length off the full path. For "a/b.wav", name is "b.wav" and dot
    // is 1, so 7 - 4 leaves "a/b".
    return path.substr(0, path.size() - (name.size() - dot));
}

std::string_view extension(std::string_view path)
{
    const auto name = fileName(path);
    const auto dot = name.rfind('.');
    // "x.tar.gz" gives "gz", and a trailing dot gives an empty extension.
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

} // namespace standin
