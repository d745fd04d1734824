#include "TranslateText.h"

#include "SysUtils.h"

#include <algorithm>

namespace translate {

namespace {
// Compiled as code page 1251 bytes, as the converter writes them and the
// pane shows them. Constant data: a worker still translating while the
// program ends finds them where they were.
constexpr Row kRows[] = {
    {"Removing AC3 dialog normalization", "Видалення нормалізації діалогу AC3"},
    {"The video bitstream is encoded in a non-standard framerate.",
     "Відео доріжка має нестандартну частоту кадрів."},
    {"The video bitstream framerate field doesn't seem to match the timestamps.",
     "Частота кадрів відео доріжки не співпадає з часовими мітками."},
    {"The video bitstream framerate field doesn't match the container framerate.",
     "Частота кадрів відео доріжки не співпадає з частотою кадрів, зазначеної в контейнері."},
    {"Remapping channels", "Перепризначення каналів"},
    {"audio track,", "аудіо доріжка,"},
    {"video track,", "відео доріжка,"},
    {"Video track", "Відео доріжка"},
    {"is used for destination file", "буде використана для перекодування в"},
    {"Extracting audio track number", "Витягання аудіо доріжки номер"},
    {"This track is not clean.", "Доріжка має помилки."},
    {"Starting 2nd pass", "Запуск 2-го проходу"},
    {"Clipping detected, a 2nd pass will be necessary.",
     "Виявлено відсікання піку, необхідно виконати другий прохід."},
    {"The ArcSoft and Sonic decoders don't seem to work, will use libav instead.",
     "Декодери ArcSoft та Sonic не знайдені, тому буде використано libav"},
    {"Removing DTS dialog normalization", "Видалення нормалізації діалогу DTS"},
    {"could not be created", "не може бути створений"},
    {"Writing the destination file failed", "Не вдалося записати вихідний файл"},
    {"The destination file", "Вихідний файл"},
    {"\" could not", "\" не може бути створений."},
    {"Reducing depth from", "Зменшення глибини з"},
    {"Creating file", "Створення файлу"},
    {"Changing FPS from", "Зміна частоти кадрів з"},
    {"Encoding AC3", "Кодування в AC3"},
    {"The original audio track has a constant bit depth of",
     "Оригінальна аудіо доріжка має сталу глибину"},
    {"The processed audio track has a constant bit depth of",
     "Оброблена аудіо доріжка має сталу глибину"},
    {"The Nero decoder doesn't seem to work, will use libav instead",
     "Декодер Nero не знайдений, для декодування буде використано libav"},
    {"eac3to processing took", "Кодування тривало"},
    {"The 2nd pass is skipped by request",
     "Другий прохід було пропущено, за бажанням користувача"},
    {"Decoding", "Декодування"},
    {"channels", "канали"},
    {"Reading", "Читання"},
    {"kbps", "кб/с"},
    {"bits", "біт"},
    {"kHz", "кГц"},
    {" to ", " до "},
    {"dB", "дБ"},
    {"with", "за допомогою"},
    {"Writing", "Запис"},
    {"WAVs", "WAV-ів"},
    {"seconds", "секунд(у/и)"},
    {"second.", "секунд(у/и)."},
    {"Done.", "Готово.\r\n"},
    {"Resampling", "Ресемплування"},
    {"minutes", "хвилин(у/и)"},
    {"minute ", "хвилину "},
    {"Applying", "Застосування"},
    {"gain", "Посилення"},
    {"Track", "Доріжка"},
    {"contains", "містить"},
    {"frames", "кадрів"},
    {"dialnorm", "нормалізація діалогу"},
};
}  // namespace

std::span<const Row> Rows()
{
    return kRows;
}

void CollapseBlanks(std::string& text)
{
    auto bothBlank = [](char a, char b) { return a == ' ' && b == ' '; };
    text.erase(std::unique(text.begin(), text.end(), bothBlank), text.end());
}

void ReplaceEvery(std::string& text, std::string_view pattern, std::string_view replacement)
{
    size_t at = text.find(pattern);
    if (at == std::string::npos) return;

    // The working text is out + text[i..]. Text before a replacement was
    // searched and stays as it was, so the next occurrence cannot start
    // earlier than pattern.size() - 1 characters before the inserted text.
    // One starting in out is looked for in a window over out's end and the
    // start of text[i..]; the rest is an ordinary search in text[i..].
    const size_t length = pattern.size();
    std::string out;
    out.reserve(text.size() + replacement.size());
    std::string window;
    size_t i = 0;
    while (at != std::string::npos) {
        out.append(text, i, at - i);
        i = at + length;
        size_t inserted = out.size();
        out.append(replacement);
        for (;;) {
            size_t from = inserted >= length - 1 ? inserted - (length - 1) : 0;
            size_t tail = out.size() - from;
            window.assign(out, from);
            window.append(text, i, length - 1);
            size_t w = window.find(pattern);
            if (w == std::string::npos || w >= tail) break;
            inserted = from + w;
            if (inserted + length <= out.size()) {
                out.replace(inserted, length, replacement);  // wholly in out
            } else {
                i += inserted + length - out.size();
                out.resize(inserted);
                out.append(replacement);
            }
        }
        at = text.find(pattern, i);
    }
    out.append(text, i);
    text = std::move(out);
}

}  // namespace translate

namespace {

constexpr std::string_view kAnalyze = "analyze:";
constexpr std::string_view kProcess = "process:";
constexpr size_t kNone = std::string::npos;

// A marker can be formed again across a deletion from its last 7 characters
// before the deletion point and the text after it.
size_t MarkerSearchStart(size_t deletedAt)
{
    return deletedAt >= 7 ? deletedAt - 7 : 0;
}

// The "analyze:" fragments. False when the chunk is to be dropped whole.
// Every pass deletes at least one character or leaves a '%' before the
// marker, which the next pass deletes, so this ends.
bool DropAnalyzeFragments(std::string& s)
{
    size_t a = s.find(kAnalyze);  // always the first marker
    if (a == kNone) return true;
    size_t pct = s.find('%');  // always the first '%', or kNone
    for (;;) {
        if (pct == kNone) return false;
        if (pct < a) {
            const size_t cut = pct + 3;  // through the '%' and two characters after it
            s.erase(0, std::min(cut, s.size()));
            a = s.find(kAnalyze, a >= cut ? a - cut : 0);
            pct = s.find('%');
            if (pct == kNone || a == kNone) return true;
        }
        if (pct > a) {
            s.erase(a, pct - a + 3);  // that '%' goes with it, none stood before a
            pct = s.find('%', a);
        } else if (a - pct < 3) {
            s.erase(a, pct + 3 - a);  // a '%' just before the marker takes 1 or 2 of its characters
        } else {
            continue;  // nothing deleted; the '%' before the marker is deleted next
        }
        a = s.find(kAnalyze, MarkerSearchStart(a));
        if (a == kNone) return true;
    }
}

// What TryStrToInt may accept.
bool IsIntChar(char c)
{
    return c == ' ' || c == '+' || c == '-' || c == '$' || c == 'x' || c == 'X'
        || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What is taken away after the marker of an unreadable fragment. No letters
// but the hex prefixes: the converter writes decimal numbers, and a hex
// letter would eat the start of a following word ("Aborted", "Error").
bool IsNumberChar(char c)
{
    return c == ' ' || c == '+' || c == '-' || c == '$' || c == 'x' || c == 'X'
        || c == '.' || c == ',' || (c >= '0' && c <= '9');
}

// The "process:" fragments: readable numbers to progress, every fragment out
// of the text. Each pass deletes at least the marker, so this ends.
void TakeProcessFragments(std::string& s, std::vector<int>& progress)
{
    size_t a = s.find(kProcess);  // always the first marker
    if (a == kNone) return;
    size_t pct = s.find('%');  // always the first '%', or kNone
    while (a != kNone) {
        const size_t number = a + kProcess.size();
        size_t end = number;
        while (end < s.size() && IsIntChar(s[end])) ++end;
        int value = 0;
        // A '%' before the marker gives no number text, so the fragment is unreadable.
        bool readable = pct != kNone && pct > number && end == pct
            && TryStrToInt(AnsiString(std::string_view(s).substr(number, pct - number)), value);
        if (readable) {
            progress.push_back(value);
            end = pct + 3;
        } else {
            // The bars stay; the marker and its number go, with its '%' and line end if there.
            end = number;
            while (end < s.size() && IsNumberChar(s[end])) ++end;
            if (end < s.size() && s[end] == '%') end += 3;
        }
        end = std::min(end, s.size());
        s.erase(a, end - a);
        if (pct != kNone && pct >= a)
            pct = pct >= end ? pct - (end - a) : s.find('%', a);
        a = s.find(kProcess, MarkerSearchStart(a));
    }
}

}  // namespace

TranslatedText TranslateText(AnsiString chunk)
{
    // Worked on as std::string for searches from a given place; positions
    // are 0-based, one less than AnsiString's 1-based ones.
    std::string s = chunk.str();
    translate::CollapseBlanks(s);
    for (const translate::Row& row : translate::Rows())
        translate::ReplaceEvery(s, row.Pattern, row.Replacement);

    TranslatedText result;
    if (!DropAnalyzeFragments(s)) return result;
    TakeProcessFragments(s, result.Progress);
    result.Text = AnsiString(std::move(s));
    return result;
}
