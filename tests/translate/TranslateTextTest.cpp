/*
 * Checks the text translation used for a pane against a table of chunks, each paired with the pane
 * text it should become and the progress values it should yield. Each table row becomes one named
 * parameterized test that runs TranslateText on the chunk. It compares the text with the
 * expectation converted from UTF-8 to code page 1251 through Cp, and compares the progress list
 * exactly. Two further tests work on raw code page bytes and on the table of translation rows,
 * checking that every row can be applied by replacing until none is left.
 */
#include "TranslateText.h"

#include "TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

// The name becomes the gtest test name through the instantiation below, so it must be unique and
// made only of letters, digits and underscores.
struct Case {
    const char* name;
    std::string chunk;     // as the pipe gives it (ASCII here)
    // Converted with Cp before the comparison, so it may only hold characters of code page 1251.
    std::string expected;  // UTF-8
    // The values expected in the order their fragments appear in the chunk.
    std::vector<int> progress;
};

// Prints only the name when gtest shows a parameter.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// In "ProcessCutThenWhole", the first marker's number reaches the later '%' and fails. The scan
// stops at '\r' and deletes "process: 4". The next marker reads " 5", and its deletion of 13
// characters leaves only the leading "\r\n". In "ProcessAfterRestOfFragment", the first '%' lies
// before the marker, so the number is empty and the fallback removes the whole fragment without a
// value.
const std::vector<Case> kCases = {
    // blanks
    {"BlanksBetweenWordsAndAtEnd", "Some   text  ", "Some text ", {}},
    {"OnlyBlanks", "   ", " ", {}},
    {"BlanksAtStartAndBeforeLineEnd", "  Aborted     \r\n", " Aborted \r\n", {}},
    {"TabsAndLineEndsAreNoBlanks", "a \t b\t\tc \r\n \r\n", "a \t b\t\tc \r\n \r\n", {}},
    {"Empty", "", "", {}},

    // translation
    {"ReducingDepth", "Reducing depth from 24 to 16 bits", "Зменшення глибини з 24 до 16 біт", {}},
    {"PropertyLine", "AC3, 5.1 channels, 0:01:00, 448kbps, 48kHz, -31dB dialnorm",
     "AC3, 5.1 канали, 0:01:00, 448кб/с, 48кГц, -31дБ нормалізація діалогу", {}},
    {"RemappingBeforeChannels", "Remapping channels", "Перепризначення каналів", {}},
    {"InsideLongerWords", "bitstream without again Tracks",
     "бітtream за допомогоюout aПосилення Доріжкаs", {}},
    {"MinuteAndSeconds", "1 minute 5 seconds.", "1 хвилину 5 секунд(у/и).", {}},
    {"MinutesAndSecond", "2 minutes 1 second.", "2 хвилин(у/и) 1 секунд(у/и).", {}},
    {"ToTwiceSharingABlank", "a to to b", "a до до b", {}},
    {"ToThriceSharingBlanks", "1 to to to 2", "1 до до до 2", {}},
    {"ToNeedsABlankEachSide", "into tone to", "into tone to", {}},
    {"DoneGetsALineEnd", "Done.\r\n", "Готово.\r\n\r\n", {}},
    {"DonePadded", "Done.       \r\n", "Готово.\r\n \r\n", {}},
    {"CaseMatters", "DONE. done. tRACK KHZ", "DONE. done. tRACK KHZ", {}},
    {"CutWordFirstPart", "Remapping chan", "Remapping chan", {}},
    {"CutWordSecondPart", "nels\r\n", "nels\r\n", {}},
    {"DestinationErrorsRunTogether",
     "The destination file \"D:\\o.wav\" could not be created.Writing the destination file failed.Aborted ",
     "Вихідний файл \"D:\\o.wav\" не може бути створений.Не вдалося записати вихідний файл.Aborted ", {}},
    {"QuoteCouldNotOtherwise", "\"D:\\o.wav\" could not be opened.",
     "\"D:\\o.wav\" не може бути створений. be opened.", {}},
    {"DialogNormalizationAc3", "Removing AC3 dialog normalization...",
     "Видалення нормалізації діалогу AC3...", {}},
    {"DialogNormalizationDts", "Removing DTS dialog normalization...",
     "Видалення нормалізації діалогу DTS...", {}},
    {"NonStandardFramerate", "The video bitstream is encoded in a non-standard framerate.",
     "Відео доріжка має нестандартну частоту кадрів.", {}},
    {"FramerateAndTimestamps",
     "The video bitstream framerate field doesn't seem to match the timestamps.",
     "Частота кадрів відео доріжки не співпадає з часовими мітками.", {}},
    {"FramerateAndContainer",
     "The video bitstream framerate field doesn't match the container framerate.",
     "Частота кадрів відео доріжки не співпадає з частотою кадрів, зазначеної в контейнері.", {}},
    {"TrackList", "TS, 1 video track, 1 audio track, 0:00:10, 25p",
     "TS, 1 відео доріжка, 1 аудіо доріжка, 0:00:10, 25p", {}},
    {"TrackForDestination", "Track 2 is used for destination file \"o.wav\".",
     "Доріжка 2 буде використана для перекодування в \"o.wav\".", {}},
    {"Extracting", "a02 Extracting audio track number 2...",
     "a02 Витягання аудіо доріжки номер 2...", {}},
    {"NotClean", "This track is not clean.", "Доріжка має помилки.", {}},
    {"Clipping", "Clipping detected, a 2nd pass will be necessary.",
     "Виявлено відсікання піку, необхідно виконати другий прохід.", {}},
    {"SecondPass", "Starting 2nd pass...", "Запуск 2-го проходу...", {}},
    {"SecondPassSkipped", "The 2nd pass is skipped by request.",
     "Другий прохід було пропущено, за бажанням користувача.", {}},
    {"ArcSoftAndSonic",
     "The ArcSoft and Sonic decoders don't seem to work, will use libav instead.\r\n",
     "Декодери ArcSoft та Sonic не знайдені, тому буде використано libav\r\n", {}},
    {"Nero", "The Nero decoder doesn't seem to work, will use libav instead.\r\n",
     "Декодер Nero не знайдений, для декодування буде використано libav.\r\n", {}},
    {"DecodingWith", "Decoding with libav/ffmpeg...", "Декодування за допомогою libav/ffmpeg...", {}},
    {"Resampling", "Resampling to 44.1kHz...", "Ресемплування до 44.1кГц...", {}},
    {"ChangingFps", "Changing FPS from 25.000 to 23.976...",
     "Зміна частоти кадрів з 25.000 до 23.976...", {}},
    {"EncodingAc3", "Encoding AC3 <384kbps> with libAften...",
     "Кодування в AC3 <384кб/с> за допомогою libAften...", {}},
    {"ReadingAndWriting", "Reading WAV...\r\nWriting WAVs...\r\n",
     "Читання WAV...\r\nЗапис WAV-ів...\r\n", {}},
    {"CreatingFile", "Creating file \"D:\\Audio\\o (Encoded).L.wav\"...",
     "Створення файлу \"D:\\Audio\\o (Encoded).L.wav\"...", {}},
    {"BitDepths",
     "The original audio track has a constant bit depth of 24 bits.\r\n"
     "The processed audio track has a constant bit depth of 16 bits.\r\n",
     "Оригінальна аудіо доріжка має сталу глибину 24 біт.\r\n"
     "Оброблена аудіо доріжка має сталу глибину 16 біт.\r\n", {}},
    {"ApplyingGain", "Applying -3dB gain...", "Застосування -3дБ Посилення...", {}},
    {"ContainsFrames", "Video track 1 contains 249 frames.", "Відео доріжка 1 містить 249 кадрів.", {}},
    {"ProcessingTook", "eac3to processing took 1 minute 3 seconds.",
     "Кодування тривало 1 хвилину 3 секунд(у/и).", {}},

    // "analyze:" fragments
    {"AnalyzeThenDone", "analyze: 5%\r\nanalyze: 6%\r\nDone.\r\n", "Готово.\r\n\r\n", {}},
    {"AnalyzeWithoutPercentDropsChunk", "analyze: 5%\r\nReading WAV...\r\nanalyze: 7", "", {}},
    {"AnalyzeCutAfterMessage", "Reading WAV...\r\nanaly", "Читання WAV...\r\nanaly", {}},
    {"AnalyzeRestAfterCut", "ze: 5%\r\nDone.\r\n", "ze: 5%\r\nГотово.\r\n\r\n", {}},
    {"AnalyzeAfterRestOfFragment", "5%\r\nanalyze: 6%\r\nSome message\r\n", "Some message\r\n", {}},
    // "ab%\r\n" goes, then the '%' right before the marker takes its "an"
    {"AnalyzeRightAfterPercent", "ab%\r\nx%analyze: 5%\r\nMsg\r\n", "x%alyze: 5%\r\nMsg\r\n", {}},
    {"AnalyzeOneAfterPercent", "%\r\nx%yanalyze: 5%\r\nMsg\r\n", "x%ynalyze: 5%\r\nMsg\r\n", {}},
    // "50% o" goes: the '%' and two characters after it
    {"AnalyzeAfterPercentInMessage", "50% of Msg\r\nanalyze: 6%\r\nEnd\r\n", "f Msg\r\nEnd\r\n", {}},
    // the second '%' stands too far before the marker to touch it; the next pass cuts it
    {"AnalyzeAfterTwoPercents", "1%\r\n2%\r\nabcanalyze: 5%\r\nEnd", "abcEnd", {}},
    // no '%' left after the cut: the fragment stays, being cut by the chunk's end
    {"AnalyzeLeftWithoutPercent", "1%\r\nanalyze: 5", "analyze: 5", {}},
    {"AnalyzeAtEnd", "Msg\r\nanalyze: 100%", "Msg\r\n", {}},
    {"AnalyzeFormedAcrossDeletion", "analanalyze: 5%\r\nyze: 6%\r\nMsg", "Msg", {}},
    {"AnalyzeThenPercentRightAfter", "analyze: 5%\r\n%\r\nanalyze: 6%\r\nMsg", "Msg", {}},
    {"AnalyzeThenProcess", "analyze: 100%\r\nprocess: 1%\r\n", "", {1}},

    // "process:" fragments
    {"Process", "process: 45%\r\n", "", {45}},
    {"ProcessTwoBlanks", "process:  45%\r\n", "", {45}},
    {"ProcessOver100", "process: 150%\r\n", "", {150}},
    {"ProcessNegative", "process: -5%\r\n", "", {-5}},
    {"ProcessPlus", "process: +7%\r\n", "", {7}},
    {"ProcessHexDollar", "process: $1F%\r\n", "", {31}},
    {"ProcessHex0x", "process: 0x10%\r\n", "", {16}},
    {"ProcessTwo", "process: 45%\r\nprocess: 46%\r\n", "", {45, 46}},
    {"ProcessAtEndNoLineEnd", "process: 45%", "", {45}},
    {"ProcessAtEndCrOnly", "process: 45%\r", "", {45}},
    {"ProcessThenMessage",
     "process: 100%\r\nThe original audio track has a constant bit depth of 24 bits.\r\n",
     "Оригінальна аудіо доріжка має сталу глибину 24 біт.\r\n", {100}},
    {"MessageThenProcess", "Writing WAV...\r\nprocess: 8%\r\n", "Запис WAV...\r\n", {8}},
    // the '%' right after a fragment stands before the next marker
    {"ProcessThenPercentRightAfter", "process: 5%\r\n%\r\nprocess: 6%\r\n", "%\r\n", {5}},
    {"ProcessFormedAcrossDeletion", "procprocess: 5%\r\ness: 6%\r\n", "", {5, 6}},

    // unreadable numbers: the bars stay, the fragment goes, the rest stays
    {"ProcessCutBeforePercent", "Msg\r\nprocess: 4", "Msg\r\n", {}},
    {"ProcessAfterRestOfFragment", "5%\r\nprocess: 45%\r\n", "5%\r\n", {}},
    {"ProcessesAfterRestOfFragment", "5%\r\nprocess: 45%\r\nprocess: 46%\r\n", "5%\r\n", {}},
    {"ProcessAfterPercentInMessage", "50 % of Msg\r\nprocess: 45%\r\n", "50 % of Msg\r\n", {}},
    {"ProcessBlankInNumber", "process: 4 5%\r\n", "", {}},
    {"ProcessEmptyNumber", "process:%\r\n", "", {}},
    {"ProcessDecimal", "process: 4.5%\r\nMsg", "Msg", {}},
    {"ProcessTooBig", "process: 99999999999%\r\n", "", {}},
    {"ProcessCutThenWhole", "process: 4\r\nprocess: 5%\r\n", "\r\n", {5}},
    {"ProcessUnreadableSparesWord", "process: 7 Aborted", "Aborted", {}},
};

// Empty fixture; it exists only so that TEST_P can receive the Case parameter.
class TranslateTextCases : public testing::TestWithParam<Case> {};

TEST_P(TranslateTextCases, PaneTextAndProgress)
{
    const Case& c = GetParam();
    TranslatedText result = TranslateText(AnsiString(c.chunk));
    // Text is compared as code page bytes, with the UTF-8 expectation converted first.
    EXPECT_EQ(result.Text, Cp(c.expected));
    EXPECT_EQ(result.Progress, c.progress);
}

// The lambda names each instance after its Case, so a failure names the row.
INSTANTIATE_TEST_SUITE_P(translate, TranslateTextCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The expectations are written as raw bytes rather than through Cp, so this checks the exact bytes
// independently of the conversion helper.
TEST(translateText, CodePageBytes)
{
    // б і т, к Г ц, і в: the Ukrainian і is 0xB3
    EXPECT_EQ(TranslateText("24 bits, 48kHz, WAVs").Text,
              AnsiString("24 \xE1\xB3\xF2, 48\xEA\xC3\xF6, WAV-\xB3\xE2"));
    // bytes of the code page pass through untouched
    EXPECT_EQ(TranslateText("\xB3\xE1 \xFF\x98").Text, AnsiString("\xB3\xE1 \xFF\x98"));
}

// Checks every row against the rules that let LiteralReplace and ReplaceEvery apply it until no
// match is left.
TEST(translateText, RowsSafeToApply)
{
    // The only Latin words allowed in a replacement.
    const std::set<std::string> names = {"AC", "DTS", "ArcSoft", "Sonic", "libav", "Nero", "WAV"};
    const auto& rows = translate::Rows();
    // Pins the row count, so adding or removing a row also requires updating this test.
    EXPECT_EQ(rows.size(), 51u);
    for (const translate::Row& row : rows) {
        SCOPED_TRACE(row.Pattern);
        // Counts only bytes from 'a' to 'z'; non-ASCII bytes and capitals do not count. The test
        // requires the replacement to have fewer of these than the pattern.
        auto lower = [](std::string_view s) {
            return std::count_if(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        };
        // what makes replacing until none is left come to an end
        EXPECT_LT(lower(row.Replacement), lower(row.Pattern));
        // A replacement holding its own pattern would be matched again at once, so replacing until
        // none is left would never end.
        EXPECT_EQ(row.Replacement.find(row.Pattern), std::string::npos);
        // a Latin letter in the Ukrainian text is a look-alike typed by mistake
        for (size_t i = 0; i < row.Replacement.size();) {
            // Collects a run of letters starting at i. In a replacement holding "AC3", the run is
            // "AC", which is in the set, and the '3' that ends it is skipped.
            size_t end = i;
            while (end < row.Replacement.size() && std::isalpha(static_cast<unsigned char>(row.Replacement[end])))
                ++end;
            if (end > i) {
                std::string word(row.Replacement.substr(i, end - i));
                EXPECT_TRUE(names.count(word)) << word;
            }
            // Skips the byte that ended the run, which is not a letter, or steps one byte forward
            // when no run started at i.
            i = end + 1;
        }
        EXPECT_EQ(row.Replacement.find('?'), std::string::npos) << "not converted";
    }
}

}  // namespace
