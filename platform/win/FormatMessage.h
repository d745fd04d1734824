// The system's texts for error codes.
#pragma once
#include "WinTypes.h"

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
inline constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0xFF;
inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr DWORD MAKELANGID(WORD primary, WORD sub) { return DWORD(sub) << 10 | primary; }

// Only FORMAT_MESSAGE_FROM_SYSTEM texts: the text for dwMessageId in 8-bit
// code page text, ending in CR LF (none with FORMAT_MESSAGE_MAX_WIDTH_MASK;
// other widths are not supported). dwLanguageId 0 or
// MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT) is the user's language, taken
// from LC_ALL, LC_MESSAGES or LANG (Ukrainian, Russian, else English);
// 0x0409, 0x0419 and 0x0422 ask for English, Russian, Ukrainian. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer is really a char** that receives
// a new text for LocalFree; otherwise the text goes into lpBuffer of nSize
// characters. Gives the text's length, or 0 (ERROR_MR_MID_NOT_FOUND for a
// code without text; the buffer is then left alone).
DWORD FormatMessageA(DWORD dwFlags, const void* lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                     LPSTR lpBuffer, DWORD nSize, void* Arguments);

// Frees what FormatMessageA allocated; gives null.
HLOCAL LocalFree(HLOCAL hMem);
