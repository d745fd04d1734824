#pragma once
// Byte-level text helpers: the converter talks in code page 1251.
#include <string>
#include <string_view>

namespace standin {

// The real converter pads its console lines to this width.
inline constexpr std::size_t kLineWidth = 79;

// UTF-8 to code page 1251; characters it lacks become '?', bytes that are
// not valid UTF-8 are passed through unchanged.
std::string toCp1251(std::string_view utf8);

// Decodes \r \n \t \0 \\ \xHH; any other backslash is kept as written, so
// Windows paths survive.
std::string decodeEscapes(std::string_view text);

// Text, blanks up to kLineWidth, CR LF.
std::string paddedLine(std::string_view text);

// Blanks that pad text to kLineWidth (none when it is longer).
std::string padding(std::size_t textLength);

bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);

// Last path component, either separator.
std::string_view fileName(std::string_view path);

// Path less its last extension (the dot included), extension without dot.
std::string_view stem(std::string_view path);
std::string_view extension(std::string_view path);

} // namespace standin
