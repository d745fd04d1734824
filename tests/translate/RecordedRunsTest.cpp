// The recorded runs of the real converter, chunk by chunk as the reader got
// them, through the translation into what the pane would show.
#include "TranslateText.h"

#include "TextHelpers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

// One recorded run: chunks are the reads in order, decoded from hex in run.json; exitCode stays -1
// when run.json has no usable exit_code.
struct RecordedRun {
    std::string name;
    std::vector<std::string> chunks;
    std::string output;  // stdout.bin
    int exitCode = -1;
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // The failure is recorded and an empty array returned, so loading goes on and the mismatch
    // surfaces in the tests.
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << path.toStdString();
    return file.readAll();
}

std::vector<RecordedRun> LoadRuns()
{
    std::vector<RecordedRun> runs;
    QDir dir(VELMORA_SAMPLES_DIR);
    // Folders are taken in name order so the run list lines up with the sorted keys of
    // kExpectedPanes in SetUp; a folder without run.json is skipped here but fails that
    // comparison.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!QFile::exists(dir.filePath(name + "/run.json"))) continue;
        RecordedRun run;
        run.name = name.toStdString();
        QJsonObject json = QJsonDocument::fromJson(ReadAll(dir.filePath(name + "/run.json"))).object();
        for (const QJsonValue& hex : json["chunks_hex"].toArray())
            run.chunks.push_back(QByteArray::fromHex(hex.toString().toLatin1()).toStdString());
        run.exitCode = json["exit_code"].toInt(-1);
        run.output = ReadAll(dir.filePath(name + "/stdout.bin")).toStdString();
        runs.push_back(std::move(run));
    }
    return runs;
}

struct Pane {
    std::string text;
    std::vector<int> progress;
};

// Each chunk is translated on its own, as the reader's pieces were, so the text depends on where
// chunks were cut; the 08 run's doubled blank comes from this.
Pane Show(const std::vector<std::string>& chunks)
{
    Pane pane;
    for (const std::string& chunk : chunks) {
        TranslatedText t = TranslateText(AnsiString(chunk));
        pane.text += t.Text.str();
        pane.progress.insert(pane.progress.end(), t.Progress.begin(), t.Progress.end());
    }
    return pane;
}

// The progress numbers as the converter wrote them, read from the whole output.
std::vector<int> WrittenProgress(const std::string& output)
{
    std::vector<int> numbers;
    // Only a fragment with a space after the colon counts, e.g. "process: 25%" gives 25; a minus
    // sign is kept.
    QRegularExpression fragment("process: (-?\\d+)%");
    // Latin-1 maps each byte to one character, so any bytes can be searched.
    auto it = fragment.globalMatch(QString::fromLatin1(output.data(), qsizetype(output.size())));
    while (it.hasNext()) numbers.push_back(it.next().captured(1).toInt());
    return numbers;
}

// Whether a chunk edge falls inside a fragment (from its marker to its line end).
bool FragmentCut(const std::vector<std::string>& chunks)
{
    std::string all;
    std::vector<size_t> edges;
    // edges holds the running end offset of each chunk: chunks "ab", "cde" give 2 and 5.
    for (const std::string& chunk : chunks) {
        all += chunk;
        edges.push_back(all.size());
    }
    for (const char* marker : {"analyze:", "process:"}) {
        // Searching again from at + 1 finds every occurrence, including ones that overlap.
        for (size_t at = all.find(marker); at != std::string::npos; at = all.find(marker, at + 1)) {
            size_t end = all.find('\n', at);
            // A fragment runs past its newline, or to the end of the text if it has none.
            end = end == std::string::npos ? all.size() : end + 1;
            // Only an edge strictly inside counts: for a marker at 10 with its newline at 20 (end
            // 21), an edge at 15 cuts it, while edges at 10 or 21 do not.
            for (size_t edge : edges)
                if (edge > at && edge < end) return true;
        }
    }
    return false;
}

// Strings are joined with nothing between them, so each carries its own line ending.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines) text += line;
    return text;
}

// Worked out by hand from the chunks: padding collapsed to one blank before
// the line end, progress lines gone, "Done." followed by its own line end.
const std::map<std::string, std::string> kExpectedPanes = {
    {"01-ac3-wavs", Lines({
        "AC3, 5.1 канали, 0:01:00, 448кб/с, 48кГц \r\n",
        "Декодування за допомогою libav/ffmpeg... \r\n",
        "Зменшення глибини з 64 до 24 біт... \r\n",
        "Запис WAV-ів... \r\n",
        "Створення файлу \"D:\\Audio\\out\\01-ac3-wavs\\o01 (Encoded).L.wav\"... \r\n",
        "Створення файлу \"D:\\Audio\\out\\01-ac3-wavs\\o01 (Encoded).R.wav\"... \r\n",
        "Створення файлу \"D:\\Audio\\out\\01-ac3-wavs\\o01 (Encoded).C.wav\"... \r\n",
        "Створення файлу \"D:\\Audio\\out\\01-ac3-wavs\\o01 (Encoded).LFE.wav\"... \r\n",
        "Створення файлу \"D:\\Audio\\out\\01-ac3-wavs\\o01 (Encoded).SL.wav\"... \r\n",
        "Створення файлу \"D:\\Audio\\out\\01-ac3-wavs\\o01 (Encoded).SR.wav\"... \r\n",
        "Кодування тривало 3 секунд(у/и). \r\n",
        "Готово.\r\n \r\n"})},
    {"02-ac3-wav-res-down", Lines({
        "AC3, 5.1 канали, 0:01:00, 448кб/с, 48кГц \r\n",
        "Декодування за допомогою libav/ffmpeg... \r\n",
        "Ресемплування до 44.1кГц... \r\n",
        "Зменшення глибини з 64 до 16 біт... \r\n",
        "Запис WAV... \r\n",
        "Створення файлу \"D:\\Audio\\out\\02-ac3-wav-res-down\\o02 (Encoded).wav\"... \r\n",
        "Кодування тривало 5 секунд(у/и). \r\n",
        "Готово.\r\n \r\n"})},
    {"03-wav-ac3", Lines({
        "WAV, 2.0 канали, 0:00:40, 24 біт, 2304кб/с, 48кГц \r\n",
        "Читання WAV... \r\n",
        "Кодування в AC3 <384кб/с> за допомогою libAften... \r\n",
        "Створення файлу \"D:\\Audio\\out\\03-wav-ac3\\o03 (Encoded).ac3\"... \r\n",
        "Оригінальна аудіо доріжка має сталу глибину 24 біт. \r\n",
        "Кодування тривало 1 секунд(у/и). \r\n",
        "Готово.\r\n \r\n"})},
    {"05-wav-fps", Lines({
        "WAV, 2.0 канали, 0:00:40, 24 біт, 2304кб/с, 48кГц \r\n",
        "Читання WAV... \r\n",
        "Зміна частоти кадрів з 25.000 до 23.976... \r\n",
        "Зменшення глибини з 64 до 24 біт... \r\n",
        "Запис WAV... \r\n",
        "Створення файлу \"D:\\Audio\\out\\05-wav-fps\\o05 (Encoded).wav\"... \r\n",
        "Оригінальна аудіо доріжка має сталу глибину 24 біт. \r\n",
        "Оброблена аудіо доріжка має сталу глибину 24 біт. \r\n",
        "Кодування тривало 1 секунд(у/и). \r\n",
        "Готово.\r\n \r\n"})},
    {"07-missing", " \r\n"},
    // the error texts come run together; the chunk edge after "Aborted "
    // leaves two blanks, each chunk having been collapsed on its own
    {"08-unwritable", Lines({
        "AC3, 5.1 канали, 0:01:00, 448кб/с, 48кГц \r\n",
        "Декодування за допомогою libav/ffmpeg... \r\n",
        "Зменшення глибини з 64 до 24 біт... \r\n",
        "Запис WAV... \r\n",
        "Створення файлу \"D:\\Audio\\stereo24.wav\\o08 (Encoded).wav\"... \r\n",
        "\r\n",
        " \r\n",
        "Вихідний файл \"D:\\Audio\\stereo24.wav\\o08 (Encoded).wav\" не може бути створений."
        "Не вдалося записати вихідний файл.Aborted  \r\n"})},
    {"16-ts-wav", Lines({
        "TS, 1 відео доріжка, 1 аудіо доріжка, 0:00:10, 25p \r\n",
        "1: MPEG2, 320x240 25p (4:3) \r\n",
        "2: AC3, 5.1 канали, 448кб/с, 48кГц, -6ms \r\n",
        "Доріжка 2 буде використана для перекодування в \"o16 (Encoded).wav\". \r\n",
        "a02 Витягання аудіо доріжки номер 2... \r\n",
        "a02 Декодування за допомогою libav/ffmpeg... \r\n",
        "a02 Застосування RAW/PCM delay... \r\n",
        "a02 Зменшення глибини з 64 до 24 біт... \r\n",
        "a02 Запис WAV... \r\n",
        "a02 Створення файлу \"D:\\Audio\\out\\16-ts-wav\\o16 (Encoded).wav\"... \r\n",
        "Відео доріжка 1 містить 249 кадрів. \r\n",
        "Кодування тривало 1 секунд(у/и). \r\n",
        "Готово.\r\n \r\n"})},
    {"19-bad-option", std::string(80, '\b') + " \r\n"},
};

// Only some runs have hand-checked numbers; every run is still compared with the numbers found in
// its stdout.
const std::map<std::string, std::vector<int>> kExpectedProgress = {
    {"01-ac3-wavs", {8, 16, 23, 31, 39, 47, 55, 62, 70, 78, 86, 94, 100}},
    {"07-missing", {}},
    {"08-unwritable", {8}},
    {"16-ts-wav", {97, 100}},
};

class translateRecordedRuns : public testing::Test {
protected:
    // Runs are loaded once for the whole suite and shared by every test.
    static void SetUpTestSuite() { runs_ = LoadRuns(); }
    // Every test stands on all the recorded runs: none found is a failure.
    void SetUp() override
    {
        std::vector<std::string> names;
        for (const RecordedRun& run : runs_) names.push_back(run.name);
        std::vector<std::string> expected;
        for (const auto& [name, pane] : kExpectedPanes) expected.push_back(name);
        // A missing, extra or misnamed sample folder fails every test here, before any run is
        // checked.
        ASSERT_EQ(names, expected) << "recorded runs under " << VELMORA_SAMPLES_DIR;
    }
    static std::vector<RecordedRun> runs_;
};
std::vector<RecordedRun> translateRecordedRuns::runs_;

TEST_F(translateRecordedRuns, PaneTextAsWorkedOut)
{
    for (const RecordedRun& run : runs_) {
        SCOPED_TRACE(run.name);
        EXPECT_EQ(AnsiString(Show(run.chunks).text), Cp(kExpectedPanes.at(run.name)));
    }
}

TEST_F(translateRecordedRuns, ProgressAsWritten)
{
    for (const RecordedRun& run : runs_) {
        SCOPED_TRACE(run.name);
        std::vector<int> progress = Show(run.chunks).progress;
        // Progress gathered chunk by chunk must equal what the regex reads from the whole output,
        // in the same order.
        EXPECT_EQ(progress, WrittenProgress(run.output));
        auto expected = kExpectedProgress.find(run.name);
        if (expected != kExpectedProgress.end()) {
            EXPECT_EQ(progress, expected->second);
        }
        // A run that exited with 0 must report progress, and its last number must be 100.
        if (run.exitCode == 0) {
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(progress.back(), 100);
        }
    }
}

TEST_F(translateRecordedRuns, NoMarkerLeft)
{
    for (const RecordedRun& run : runs_) {
        SCOPED_TRACE(run.name);
        std::string text = Show(run.chunks).text;
        // the reader got every fragment whole in these runs
        ASSERT_FALSE(FragmentCut(run.chunks));
        EXPECT_EQ(text.find("analyze:"), std::string::npos);
        EXPECT_EQ(text.find("process:"), std::string::npos);
    }
}

TEST_F(translateRecordedRuns, OtherReadSizes)
{
    // Reads of other sizes cut lines and fragments anywhere: no number may be
    // made up or put out of order, and no whole fragment may come through a
    // chunk's translation.
    QRegularExpression wholeFragment("(analyze|process): ?-?\\d+%");
    for (const RecordedRun& run : runs_) {
        const std::vector<int> written = WrittenProgress(run.output);
        for (size_t size : {1, 2, 3, 5, 7, 8, 9, 11, 13, 16, 23, 64, 100, 1023}) {
            SCOPED_TRACE(run.name + " in reads of " + std::to_string(size));
            std::vector<std::string> chunks;
            // Fixed-size pieces from the start; substr shortens the last one to what remains.
            for (size_t at = 0; at < run.output.size(); at += size) chunks.push_back(run.output.substr(at, size));
            for (const std::string& chunk : chunks) {
                std::string text = TranslateText(AnsiString(chunk)).Text.str();
                QString shown = QString::fromLatin1(text.data(), qsizetype(text.size()));
                // On failure, the chunk is shown as the pane would show it.
                EXPECT_FALSE(wholeFragment.match(shown).hasMatch()) << Shown(chunk);
            }
            std::vector<int> progress = Show(chunks).progress;
            auto next = written.begin();
            // A subsequence check: each number must be found after the previous match. Written {8,
            // 16, 23} accepts {8, 23}, where a fragment was lost, but rejects {16, 8}.
            for (int number : progress) {
                next = std::find(next, written.end(), number);
                ASSERT_NE(next, written.end()) << "progress " << number << " not as written";
                ++next;
            }
            // Only when no chunk edge falls inside a fragment must every written number come
            // through.
            if (!FragmentCut(chunks)) {
                EXPECT_EQ(progress, written);
            }
        }
    }
}

}  // namespace
