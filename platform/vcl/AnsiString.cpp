/*
 * Thin wrappers over std::string that keep the class library's 1-based positions, with 0 meaning
 * not found. Out-of-range arguments are clamped instead of thrown, and Qt text passes through the
 * code page conversion both ways.
 */
#include "AnsiString.h"

#include "CodePage.h"
#include "SysUtils.h"

AnsiString AnsiString::FromQString(const QString& text)
{
    return AnsiString(win::QStringToAnsi(text));
}

QString AnsiString::ToQString() const
{
    return win::AnsiToQString(s_);
}

int AnsiString::Pos(const AnsiString& sub) const
{
    // An empty pattern reports 0 rather than std::string's match at position 0.
    if (sub.s_.empty()) return 0;
    size_t at = s_.find(sub.s_);
    return at == std::string::npos ? 0 : int(at) + 1;
}

int AnsiString::LastDelimiter(const AnsiString& delimiters) const
{
    size_t at = s_.find_last_of(delimiters.s_);
    return at == std::string::npos ? 0 : int(at) + 1;
}

AnsiString AnsiString::SubString(int index, int count) const
{
    // A start before 1 shortens the count by the part lying before the string: SubString(0, 3)
    // takes 2 characters from position 1.
    if (index < 1) { count += index - 1; index = 1; }
    if (count <= 0 || index > Length()) return AnsiString();
    return AnsiString(s_.substr(size_t(index - 1), size_t(count)));
}

AnsiString& AnsiString::Delete(int index, int count)
{
    if (index >= 1 && index <= Length() && count > 0)
        s_.erase(size_t(index - 1), size_t(count));
    return *this;
}

AnsiString& AnsiString::Insert(const AnsiString& text, int index)
{
    if (index < 1) index = 1;
    // Positions past the end clamp to appending.
    if (index > Length() + 1) index = Length() + 1;
    s_.insert(size_t(index - 1), text.s_);
    return *this;
}

int AnsiString::ToInt() const
{
    return StrToInt(*this);
}

AnsiString IntToStr(int value)
{
    return AnsiString(std::to_string(value));
}
