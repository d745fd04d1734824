// Skip and cancel under an endless flood of output, from the converter or
// from a process it started and left behind: the request is acted on, the
// pane takes little more than what was already on its way, and nothing goes
// on writing once the file is done.
#include "ProcessCounts.h"
#include "RunFixture.h"

#include <cstdlib>
#include <unistd.h>

namespace {

enum class Request { Skip, Cancel };

struct FloodCase {
    const char* name;
    Request request;
};

void PrintTo(const FloodCase& c, std::ostream* out) { *out << c.name; }

// Children inherit it, grandchildren too: it finds what our runs started.
constexpr const char* Marker = "VELMORA_FLOOD_RUN";
// What may still reach the pane after the request: the burst being read,
// the pipe's content, the notices and the next file.
constexpr int Bound = 1 << 20;

class Flood : public RunTest, public testing::WithParamInterface<FloodCase> {
protected:
    static void SetUpTestSuite() { setenv(Marker, std::to_string(getpid()).c_str(), 1); }

    // Starts the run and waits until the pane holds a megabyte of the flood
    // (or, when `mayEnd`, until the run has ended by itself), asks, and waits
    // for the run's end. The pane's length when asked.
    int FloodThenAsk(const QString& steps, bool mayEnd)
    {
        AddScript("flood.ac3", steps);
        AddScript("next.ac3", "line next file");
        Start();
        EXPECT_NE(Worker, nullptr);
        EXPECT_TRUE(WaitUntil([=] { return Form1->Memo1->Text().Length() > (1 << 20) || (mayEnd && Worker->Finished()); }))
            << "no flood";
        const int shown = Form1->Memo1->Text().Length();
        (GetParam().request == Request::Skip ? Form1->Button4 : Form1->BStop)->Click();  // nothing once the run is over
        EXPECT_TRUE(WaitUntil([] { return Worker->Finished(); })) << "the request was not acted on";
        Pump();
        return shown;
    }

    void ExpectNothingLeftWriting()
    {
        std::vector<pid_t> left;
        WaitUntil([&] {
            left = ProcessesWithEnvironment(Marker, std::to_string(getpid()));
            return left.empty();
        });
        EXPECT_TRUE(left.empty()) << left.size() << " processes still run";
        KillProcessesWithEnvironment(Marker, std::to_string(getpid()));
    }
};

// The converter floods, and two processes of its own with it, so that the
// pipe is never found empty.
TEST_P(Flood, FromTheConverter)
{
    const QString writer = "spawn-writer 0 " + QString::number(LeftBehindLifeMs) + "\n";
    const int shown = FloodThenAsk("progress process 10 20\n" + writer + writer + "flood 2000000000", false);
    const std::string pane = Form1->Memo1->Text().str();
    const size_t notice = pane.find(A("[УВАГА] Обробку файлу було скасовано користувачем.").str(), size_t(shown));
    ASSERT_NE(notice, std::string::npos);
    EXPECT_LT(notice - size_t(shown), size_t(Bound));
    EXPECT_LT(pane.size() - notice, size_t(Bound));
    const std::string after = GetParam().request == Request::Skip ? "next file" : A("[УВАГА] Відмінено користувачем").str();
    EXPECT_NE(pane.find(after, notice), std::string::npos);
    ExpectWindowGivenBack();
    ExpectNothingLeftWriting();
}

// The converter ends with 0, and what it left behind goes on filling the
// pipe: the file ends, by itself or at the request, and the writer with it.
TEST_P(Flood, FromAWriterLeftBehind)
{
    const int shown = FloodThenAsk(
        "progress process 10 20\nspawn-writer 0 " + QString::number(LeftBehindLifeMs) + "\nsleep 20\nexit 0", true);
    const std::string pane = Form1->Memo1->Text().str();
    EXPECT_LT(pane.size() - size_t(shown), size_t(Bound));
    EXPECT_EQ(pane.find(A("[ПОМИЛКА]").str()), std::string::npos);
    ExpectWindowGivenBack();
    ExpectNothingLeftWriting();
}

INSTANTIATE_TEST_SUITE_P(Requests, Flood,
    testing::Values(FloodCase{"Skip", Request::Skip}, FloodCase{"Cancel", Request::Cancel}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
