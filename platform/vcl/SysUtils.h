// The class library's exception class and number conversion.
#pragma once
#include "AnsiString.h"

#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& message) : Message(message) {}
    const char* what() const noexcept override { return Message.c_str(); }
    AnsiString Message;
};

// The silent exception: the message loop drops it without a word.
class EAbort : public Exception {
public:
    EAbort() : Exception("") {}
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

class EThread : public Exception {
public:
    using Exception::Exception;
};

// Signed 32-bit whole number: leading blanks, an optional sign, then decimal
// digits or a hexadecimal number after "$", "x", "X", "0x" or "0X", up to the
// end of the text. Anything else throws EConvertError.
int StrToInt(const AnsiString& text);
bool TryStrToInt(const AnsiString& text, int& value);
