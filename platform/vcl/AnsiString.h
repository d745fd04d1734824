// The class library's 8-bit string: code page 1251 text with 1-based
// positions, as the program's units use it.
#pragma once
#include <QString>
#include <string>
#include <string_view>

class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* text) : s_(text ? text : "") {}
    AnsiString(const char* text, int length) : s_(text, size_t(length)) {}
    AnsiString(std::string text) : s_(std::move(text)) {}
    AnsiString(std::string_view text) : s_(text) {}

    // Qt text at the edges of the program, converted through code page 1251.
    static AnsiString FromQString(const QString& text);
    QString ToQString() const;

    int Length() const { return int(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    const char* c_str() const { return s_.c_str(); }
    const std::string& str() const { return s_; }
    std::string_view view() const { return s_; }

    // 1-based, as the library counts characters.
    char operator[](int index) const { return s_[size_t(index - 1)]; }

    // Position of the first occurrence, 1-based; 0 when absent.
    int Pos(const AnsiString& sub) const;
    int LastDelimiter(const AnsiString& delimiters) const;
    AnsiString SubString(int index, int count) const;
    AnsiString& Delete(int index, int count);
    AnsiString& Insert(const AnsiString& text, int index);

    int ToInt() const;  // throws EConvertError

    AnsiString& operator+=(const AnsiString& other) { s_ += other.s_; return *this; }
    friend AnsiString operator+(AnsiString a, const AnsiString& b) { a += b; return a; }
    friend AnsiString operator+(const char* a, const AnsiString& b) { return AnsiString(a) + b; }
    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.s_ == b.s_; }
    friend auto operator<=>(const AnsiString& a, const AnsiString& b) { return a.s_ <=> b.s_; }

private:
    std::string s_;
};

AnsiString IntToStr(int value);

// Shown as its text in test failures and logs.
#include <ostream>
inline std::ostream& operator<<(std::ostream& out, const AnsiString& s)
{
    return out << '"' << s.ToQString().toStdString() << '"';
}
