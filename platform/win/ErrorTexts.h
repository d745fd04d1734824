// The system's error texts in the languages the layer knows (inside the layer only).
#pragma once
#include "WinTypes.h"

#include <string_view>

namespace win {

enum class TextLanguage { English, Russian, Ukrainian };

// The user's language by LC_ALL, LC_MESSAGES, LANG, the first one set.
TextLanguage UserTextLanguage();

// UTF-8 text without its line end; empty for an unknown code.
std::string_view ErrorText(DWORD code, TextLanguage language);

}  // namespace win
