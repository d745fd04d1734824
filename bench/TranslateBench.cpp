// TranslateText on the chunks of the recorded converter runs and on
// 1023-byte chunks made to be hard for it: chunks per second.
#include "TranslateText.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RecordedChunks()
{
    std::vector<std::string> chunks;
    QDir samples(VELMORA_SAMPLES_DIR);
    for (const QString& run : samples.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile f(samples.filePath(run + "/run.json"));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QJsonValue& hex : QJsonDocument::fromJson(f.readAll()).object()["chunks_hex"].toArray())
            chunks.push_back(QByteArray::fromHex(hex.toString().toLatin1()).toStdString());
    }
    return chunks;
}

// A piece repeated to a full chunk of 1023 bytes.
std::string Filled(const std::string& piece)
{
    std::string chunk;
    while (chunk.size() < 1023) chunk += piece;
    chunk.resize(1023);
    return chunk;
}

void Translate(benchmark::State& state, const std::vector<std::string>& chunks)
{
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& chunk : chunks) {
            TranslatedText t = TranslateText(AnsiString(chunk));
            benchmark::DoNotOptimize(t);
        }
    }
    for (const std::string& chunk : chunks) bytes += chunk.size();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(chunks.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// Prints the usual table and one summary row per benchmark for bench/run.sh.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}  // no colours: the rows are read by bench/run.sh
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto rate = run.counters.find("items_per_second");
            if (rate == run.counters.end()) continue;
            rows_.push_back({run.benchmark_name(), rate->second.value});
        }
    }
    void PrintSummary() const
    {
        for (const auto& [name, rate] : rows_)
            std::printf("SUMMARY\ttranslate\t%s\t%.0f chunks/s\t\t-\n", name.c_str(), rate);
    }

private:
    std::vector<std::pair<std::string, double>> rows_;
};

}  // namespace

int main(int argc, char** argv)
{
    static const std::vector<std::string> recorded = RecordedChunks();
    if (recorded.empty()) {
        std::fprintf(stderr, "no recorded chunks under %s\n", VELMORA_SAMPLES_DIR);
        return 1;
    }
    static const std::vector<std::pair<const char*, std::string>> hard = {
        {"OverlappingTo", Filled(" to")},                       // " to " sharing their blanks
        {"ProcessFragments", Filled("process: 7%\r\n")},         // a progress number every 13 bytes
        {"UnreadableFragments", Filled("process:x")},            // markers without their '%'
        {"AnalyzeFragments", Filled("analyze: 7%\r\n")},
        {"Blanks", Filled(" ")},
        {"BlankRuns", Filled("x      ")},
        {"RowsEverywhere", Filled("kbps kHz dB bits Done. with ")},  // a replacement every few bytes
    };
    benchmark::RegisterBenchmark("Recorded", [](benchmark::State& s) { Translate(s, recorded); });
    for (const auto& [name, chunk] : hard) {
        const std::vector<std::string> one{chunk};
        benchmark::RegisterBenchmark(name, [one](benchmark::State& s) { Translate(s, one); });
    }

    // Short by default: the whole table in a few seconds.
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = "--benchmark_min_time=0.2";
    bool timeGiven = false;
    for (int i = 1; i < argc; ++i) timeGiven |= std::string(argv[i]).rfind("--benchmark_min_time", 0) == 0;
    if (!timeGiven) args.push_back(minTime.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    std::printf("%zu recorded chunks from %s\n", recorded.size(), VELMORA_SAMPLES_DIR);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
