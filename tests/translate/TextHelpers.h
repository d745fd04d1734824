// Ukrainian expectations are written as UTF-8 and compared as code page 1251.
#pragma once
#include "AnsiString.h"
#include "CodePage.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>

// A character outside the code page is reported as a non-fatal failure, and the converted bytes
// are still returned so the comparison runs too.
inline AnsiString Cp(std::string_view utf8)
{
    bool lossy = false;
    std::string ansi = win::Utf8ToAnsi(utf8, &lossy);
    EXPECT_FALSE(lossy) << "not in code page 1251: " << utf8;
    return AnsiString(std::move(ansi));
}

// Failures readable: UTF-8, control characters escaped.
inline std::string Shown(std::string_view ansi)
{
    std::string escaped;
    for (char c : ansi) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\r') escaped += "\\r";
        else if (c == '\n') escaped += "\\n";
        else if (c == '\t') escaped += "\\t";
        else if (u < 32) escaped += "\\x" + std::string(1, "0123456789ABCDEF"[u >> 4]) + "0123456789ABCDEF"[u & 15];
        else escaped += c;
    }
    return win::AnsiToUtf8(escaped);
}

// Gives gtest failure messages an AnsiString quoted and escaped through Shown.
inline void PrintTo(const AnsiString& text, std::ostream* os)
{
    *os << '"' << Shown(text.view()) << '"';
}
