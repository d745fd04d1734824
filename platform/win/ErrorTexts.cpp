/*
 * Holds one fixed table of error texts in English, Russian and Ukrainian for every code the layer
 * sets, and the two lookups over it. UserTextLanguage picks a language from the locale environment
 * variables, and ErrorText finds a code's row by a linear scan and returns the column for that
 * language. The returned views point into the static table, so they stay valid for the life of the
 * program.
 */
#include "ErrorTexts.h"
#include "LastError.h"

#include <cstdlib>
#include <cstring>

namespace win {

namespace {

// One row per code; the three texts are the same message, and no two rows should share a code
// because the first match wins.
struct ErrorTextRow {
    DWORD code;
    std::string_view english, russian, ukrainian;
};

// Every code the layer sets.
constexpr ErrorTextRow errorTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully.", "Операция успешно завершена.",
     "Операцію успішно завершено."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.", "Не удается найти указанный файл.",
     "Не вдається знайти вказаний файл."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.",
     "Системе не удается найти указанный путь.", "Системі не вдається знайти вказаний шлях."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file.", "Системе не удается открыть файл.",
     "Системі не вдається відкрити файл."},
    {ERROR_ACCESS_DENIED, "Access is denied.", "Отказано в доступе.", "Відмовлено в доступі."},
    {ERROR_INVALID_HANDLE, "The handle is invalid.", "Неверный дескриптор.", "Неприпустимий дескриптор."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command.",
     "Недостаточно памяти для обработки команды.", "Недостатньо пам'яті для обробки команди."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process.",
     "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом.",
     "Процес не може отримати доступ до файлу, оскільки цей файл використовується іншим процесом."},
    {ERROR_NOT_SUPPORTED, "The request is not supported.", "Запрос не поддерживается.", "Запит не підтримується."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.", "Параметр задан неверно.", "Неправильний параметр."},
    {ERROR_NO_PROC_SLOTS, "The system cannot start another process at this time.",
     "Системе не удается запустить другой процесс в настоящее время.",
     "Системі наразі не вдається запустити інший процес."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended.", "Канал был закрыт.", "Канал закрито."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.",
     "Область данных, переданная системному вызову, слишком мала.",
     "Область даних, передана системному виклику, замала."},
    {ERROR_BAD_EXE_FORMAT, "The file is not a valid application.", "Файл не является приложением.",
     "Файл не є програмою."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long.",
     "Имя файла или его расширение имеет неверную длину.", "Ім'я файлу або розширення задовге."},
    {ERROR_DIRECTORY, "The directory name is invalid.", "Неверно задано имя папки.", "Неправильне ім'я папки."},
    {ERROR_MR_MID_NOT_FOUND, "The system cannot find message text for this message number.",
     "Не удается найти текст сообщения для этого номера.",
     "Системі не вдається знайти текст повідомлення для цього номера."},
    {ERROR_INTERNAL_ERROR, "An internal error occurred.", "Внутренняя ошибка.", "Сталася внутрішня помилка."},
    {ERROR_RESOURCE_LANG_NOT_FOUND, "The specified resource language ID cannot be found in the image file.",
     "Указанный идентификатор языка ресурса не найден в файле образа.",
     "Не вдається знайти вказаний ідентифікатор мови ресурсу у файлі образу."},
};

}  // namespace

TextLanguage UserTextLanguage()
{
    // Order sets priority: only the first variable that is set and non-empty is looked at, so
    // LC_ALL=C with LANG=ru_RU gives English, not Russian.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An unset or empty variable is skipped and the next one is tried; if all are skipped the
        // result is English.
        if (!value || !*value) continue;
        // Only the first two characters are compared, so "uk_UA.UTF-8" gives Ukrainian; a value
        // shorter than two characters never matches.
        if (std::strncmp(value, "uk", 2) == 0) return TextLanguage::Ukrainian;
        if (std::strncmp(value, "ru", 2) == 0) return TextLanguage::Russian;
        return TextLanguage::English;
    }
    return TextLanguage::English;
}

std::string_view ErrorText(DWORD code, TextLanguage language)
{
    // A linear scan over a small table; a code with no row falls through to the empty result.
    for (const auto& row : errorTexts) {
        if (row.code != code) continue;
        // The switch covers the three enumerators; a value outside them matches no case, and the
        // scan goes on until it returns empty.
        switch (language) {
        case TextLanguage::Russian: return row.russian;
        case TextLanguage::Ukrainian: return row.ukrainian;
        case TextLanguage::English: return row.english;
        }
    }
    // An empty view only ever means an unknown code, since every row, ERROR_SUCCESS included, has
    // non-empty texts.
    return {};
}

}  // namespace win
