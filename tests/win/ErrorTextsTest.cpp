/*
 * Checks the layer's system error texts and codes. FormatMessageA takes the language from LC_ALL,
 * LC_MESSAGES and LANG in that order, unless the call asks for one. It returns the text in the
 * 8-bit code page ending in CRLF and leaves the caller's buffer alone when it fails. Errno values
 * must map to Windows codes, every such code must have text in each tested language, and the last
 * error must belong to each thread.
 */
#include "ChildProcesses.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <thread>

namespace {

const DWORD userDefault = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);

// The system's text as FormatMessageA allocates it; nullopt when it fails.
std::optional<std::string> SystemText(DWORD code, DWORD language = userDefault)
{
    // With the allocate flag, FormatMessageA writes a pointer to its own buffer into text and
    // returns the length without the terminating zero. On failure the pointer must stay null, and
    // a null return from LocalFree means the free worked.
    char* text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code,
                                  language, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (length == 0) {
        EXPECT_EQ(text, nullptr);
        return std::nullopt;
    }
    std::string copy(text);
    EXPECT_EQ(length, copy.size());
    EXPECT_EQ(LocalFree(text), nullptr);
    return copy;
}

// The expected texts are written in UTF-8 and converted, because the layer returns them 8-bit.
std::string Ansi(const char* utf8) { return win::Utf8ToAnsi(utf8); }

}  // namespace

TEST(winErrorTexts, TextsInTheUsersLanguage)
{
    const struct {
        std::optional<std::string> all, messages, lang;
        DWORD code;
        const char* utf8;
    } cases[] = {
        {std::nullopt, std::nullopt, "C", 2, "The system cannot find the file specified."},
        {std::nullopt, std::nullopt, std::nullopt, 2, "The system cannot find the file specified."},
        {std::nullopt, std::nullopt, "en_US.UTF-8", 5, "Access is denied."},
        {std::nullopt, std::nullopt, "uk_UA.UTF-8", 2, "Не вдається знайти вказаний файл."},
        {std::nullopt, std::nullopt, "ru_RU.UTF-8", 2, "Не удается найти указанный файл."},
        {std::nullopt, std::nullopt, "uk_UA.UTF-8", 109, "Канал закрито."},
        {std::nullopt, "ru_RU.UTF-8", "uk_UA.UTF-8", 5, "Отказано в доступе."},  // LC_MESSAGES over LANG
        {"C.UTF-8", "ru_RU.UTF-8", "uk_UA.UTF-8", 5, "Access is denied."},       // LC_ALL over both
        {"", "uk_UA", "C", 5, "Відмовлено в доступі."},                          // empty means unset
    };
    // Each iteration sets all three variables and restores them when language goes out of scope.
    // In the last case LC_ALL is empty and counts as unset, so LC_MESSAGES wins over LANG.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        ScopedLanguage language(c.all, c.messages, c.lang);
        EXPECT_EQ(SystemText(c.code), Ansi(c.utf8) + "\r\n");
    }
}

TEST(winErrorTexts, LanguageCanBeAskedForExplicitly)
{
    ScopedLanguage language("uk_UA.UTF-8");
    // A language named in the call overrides uk_UA from LANG; 0x0409 and 0x0419 give the English
    // and Russian texts, while 0 falls back to the variables. A language without texts fails with
    // ERROR_RESOURCE_LANG_NOT_FOUND.
    EXPECT_EQ(SystemText(2, 0x0409), "The system cannot find the file specified.\r\n");
    EXPECT_EQ(SystemText(2, 0x0419), Ansi("Не удается найти указанный файл.") + "\r\n");
    EXPECT_EQ(SystemText(2, 0), Ansi("Не вдається знайти вказаний файл.") + "\r\n");
    EXPECT_EQ(SystemText(2, 0x0407), std::nullopt);  // German: none
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
}

// Whatever a call of the layer fails with, the user can be told in words.
TEST(winErrorTexts, EveryCodeTheLayerSetsHasTextInEveryLanguage)
{
    std::vector<DWORD> codes = {ERROR_SUCCESS, ERROR_INVALID_PARAMETER, ERROR_INVALID_HANDLE, ERROR_BROKEN_PIPE,
                                ERROR_NOT_SUPPORTED, ERROR_MR_MID_NOT_FOUND, ERROR_INSUFFICIENT_BUFFER,
                                ERROR_RESOURCE_LANG_NOT_FOUND};
    // Every errno from 0 to 133 goes through the mapping, so each code it can return is checked
    // beside the listed ones.
    for (int error = 0; error < 134; ++error) codes.push_back(win::ErrorOfErrno(error));
    for (DWORD code : codes)
        for (DWORD language : {0x0409u, 0x0419u, 0x0422u}) {
            auto text = SystemText(code, language);
            ASSERT_TRUE(text) << "code " << code << " language " << language;
            EXPECT_GT(text->size(), 4u);
            EXPECT_EQ(text->substr(text->size() - 2), "\r\n");
            EXPECT_EQ(text->find('?'), std::string::npos) << *text;  // all of it fits the code page
        }
}

TEST(winErrorTexts, ErrnoValuesBecomeTheirWindowsCodes)
{
    const struct {
        int error;
        DWORD code;
    } cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND}, {EACCES, ERROR_ACCESS_DENIED},       {EPERM, ERROR_ACCESS_DENIED},
        {ENOEXEC, ERROR_BAD_EXE_FORMAT}, {EBADF, ERROR_INVALID_HANDLE},      {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {EPIPE, ERROR_BROKEN_PIPE},      {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},  {EIO, ERROR_INTERNAL_ERROR},
    };
    // EACCES and EPERM both map to ERROR_ACCESS_DENIED.
    for (const auto& c : cases) EXPECT_EQ(win::ErrorOfErrno(c.error), c.code) << c.error;
}

TEST(winErrorTexts, FailuresLeaveTheBufferAlone)
{
    char sentinel = 0;
    char* text = &sentinel;
    SetLastError(0);
    // A message id with no text fails with ERROR_MR_MID_NOT_FOUND. The sentinel's address shows
    // that the pointer was not written.
    EXPECT_EQ(FormatMessageA(0x1100, nullptr, 0xDEAD, userDefault, reinterpret_cast<LPSTR>(&text), 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    EXPECT_EQ(text, &sentinel);

    // into a buffer of the caller's: it must hold the text and its zero
    ScopedLanguage language("C");
    const std::string expected = "Access is denied.\r\n";
    char buffer[64];
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buffer, sizeof buffer, nullptr),
              expected.size());
    EXPECT_EQ(std::string(buffer), expected);
    // The size must also hold the terminating zero, so a buffer exactly as long as the text is one
    // short and the call fails.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buffer, DWORD(expected.size()), nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // the full width mask: no line end
    EXPECT_EQ(SystemText(5, 0), expected);
    char* bare = nullptr;
    ASSERT_GT(FormatMessageA(0x1100 | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, 5, 0, reinterpret_cast<LPSTR>(&bare),
                             0, nullptr), 0u);
    EXPECT_STREQ(bare, "Access is denied.");
    LocalFree(bare);
    // LocalFree of null returns null, as on success.
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

TEST(winErrorTexts, LastErrorBelongsToTheThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seenThere = 1;
    std::thread other([&] {
        seenThere = GetLastError();
        SetLastError(ERROR_BROKEN_PIPE);
    });
    other.join();
    // A new thread starts with ERROR_SUCCESS, and what it sets never reaches the main thread's
    // value.
    EXPECT_EQ(seenThere, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}
