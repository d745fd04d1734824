/*
 * TryStrToInt parses a signed 32-bit integer, and StrToInt wraps it to throw EConvertError on
 * failure. The text is scanned once, left to right: blanks, sign, base prefix, then digits up to
 * the end. Decimal values must fit the signed range, while hexadecimal ones fill all 32 bits.
 */
#include "SysUtils.h"

#include <cstdint>

bool TryStrToInt(const AnsiString& text, int& value)
{
    std::string_view s = text.view();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

    int base = 10;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A text holding only a sign or a prefix, such as "-" or "$", has no digits and fails.
    if (i >= s.size()) return false;

    uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        magnitude = magnitude * uint64_t(base) + uint64_t(digit);
        // Stopping as soon as the value passes 32 bits keeps the 64-bit accumulator from
        // overflowing.
        if (magnitude > 0xFFFFFFFFull) return false;
    }
    if (base == 10) {
        // Example: "-2147483648" is accepted, while "2147483648" fails.
        if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
        value = negative ? int(-int64_t(magnitude)) : int(magnitude);
    } else {
        // a hexadecimal number fills the 32 bits, as the library reads it;
        // negated in unsigned arithmetic, so "-$80000000" wraps to itself
        uint32_t bits = uint32_t(magnitude);
        // Example: "$FFFFFFFF" gives -1.
        value = int32_t(negative ? 0u - bits : bits);
    }
    return true;
}

int StrToInt(const AnsiString& text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}
