/*
 * Emulates FormatMessageA for system error texts only. It checks the flags, maps the language ID
 * to one of three languages and looks up the text. It then converts the text to the 8-bit code
 * page and either returns a malloc'd copy or copies it into the caller's buffer; LocalFree
 * releases the malloc'd copy.
 */
#include "FormatMessage.h"
#include "CodePage.h"
#include "ErrorTexts.h"
#include "LastError.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

std::optional<win::TextLanguage> LanguageOfId(DWORD id)
{
    switch (id) {
    case 0:
    // MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT) is 1 << 10 | 0 = 0x400; both it and 0 defer to the
    // environment.
    case MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT): return win::UserTextLanguage();
    case 0x0409: return win::TextLanguage::English;
    case 0x0419: return win::TextLanguage::Russian;
    case 0x0422: return win::TextLanguage::Ukrainian;
    default: return std::nullopt;
    }
}

}  // namespace

DWORD FormatMessageA(DWORD dwFlags, const void*, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, void*)
{
    const DWORD known = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK;
    const DWORD width = dwFlags & FORMAT_MESSAGE_MAX_WIDTH_MASK;
    // Any unknown flag, a missing buffer, or a width other than 0 or 0xFF is refused before
    // anything is written.
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || (dwFlags & ~known) || !lpBuffer ||
        (width != 0 && width != FORMAT_MESSAGE_MAX_WIDTH_MASK)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto language = LanguageOfId(dwLanguageId);
    if (!language) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return 0;
    }
    const std::string_view text = win::ErrorText(dwMessageId, *language);
    if (text.empty()) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // Our texts have no inserts; the full width mask asks for no line end.
    std::string message = win::Utf8ToAnsi(text);
    // The returned length counts the CR LF but not the terminating zero: a 17-character converted
    // text gives 19.
    if (width == 0) message += "\r\n";
    const DWORD length = DWORD(message.size());

    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        char* copy = static_cast<char*>(std::malloc(message.size() + 1));
        if (!copy) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(copy, message.c_str(), message.size() + 1);
        *reinterpret_cast<char**>(lpBuffer) = copy;
        return length;
    }
    // The buffer must also hold the zero: a 19-character message needs nSize of at least 20, or
    // nothing is written.
    if (nSize < length + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, message.c_str(), message.size() + 1);
    return length;
}

HLOCAL LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}
