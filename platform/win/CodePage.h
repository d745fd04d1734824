// The system's 8-bit code page (1251) and its conversions to and from the
// native texts of this platform (UTF-8 file names and arguments, Qt text).
#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace win {

inline constexpr const char* AnsiCodePage = "windows-1251";

// 8-bit text to UTF-8 / Qt text. Every byte of code page 1251 but 0x98 maps
// to a character; that one, undefined in the code page, is dropped.
std::string AnsiToUtf8(std::string_view ansi);
QString AnsiToQString(std::string_view ansi);

// Native text to 8-bit. A character the code page cannot hold becomes '?',
// as the 8-bit calls of the original platform do; *lossy tells when that
// happened.
std::string Utf8ToAnsi(std::string_view utf8, bool* lossy = nullptr);
std::string QStringToAnsi(const QString& text, bool* lossy = nullptr);

}  // namespace win
