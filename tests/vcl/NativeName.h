// A native (UTF-8) name as the 8-bit name the library's calls take: the
// tests' temporary folders lie in the build tree, at a path that may hold
// any letters.
#pragma once
#include "AnsiString.h"
#include "CodePage.h"

#include <string>

inline AnsiString Ansi(const std::string& utf8) { return AnsiString(win::Utf8ToAnsi(utf8)); }
