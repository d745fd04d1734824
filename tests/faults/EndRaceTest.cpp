// A converter that ends just as the worker looks at it: after the worker has
// read its exit code (still active), before it asks whether it has ended.
#include "RunFixture.h"

#include <atomic>

namespace {
std::atomic<bool> endsRightAfterTheQuery{false};
std::atomic<bool> endsBeforeTheFirstQuery{false};
}  // namespace

// The layer's GetExitCodeProcess, wrapped at link time (see CMakeLists.txt).
extern "C" BOOL __real__Z18GetExitCodeProcessPvPj(HANDLE process, DWORD* code);
extern "C" BOOL __wrap__Z18GetExitCodeProcessPvPj(HANDLE process, DWORD* code)
{
    if (endsBeforeTheFirstQuery && !TThread::IsUIThread()) WaitForSingleObject(process, 300000);  // a hang guard
    BOOL ok = __real__Z18GetExitCodeProcessPvPj(process, code);
    if (ok && *code == STILL_ACTIVE && endsRightAfterTheQuery && !TThread::IsUIThread())
        WaitForSingleObject(process, 10000);
    return ok;
}

namespace {

class EndRace : public RunTest {
protected:
    void TearDown() override
    {
        endsRightAfterTheQuery = false;
        endsBeforeTheFirstQuery = false;
        RunTest::TearDown();
    }
};

TEST_F(EndRace, AConverterEndingAsItIsLookedAtIsNotTakenForAFailure)
{
    AddScript("a.ac3", "progress process 40 50\nline first");
    AddScript("b.ac3", "progress process 40 50\nline second");
    endsRightAfterTheQuery = true;
    RunToEnd();
    EXPECT_EQ(PaneLines().count(QString::fromUtf8("[ПОМИЛКА] Помилка при обробці файлу")), 0) << Pane().toStdString();
    EXPECT_TRUE(PaneLines().contains("second "));
    ExpectWindowGivenBack();
}

// The converter's last output is still in the pipe when the worker first
// sees it has ended, as every recorded failure of the real one ends.
struct LastOutput {
    const char* name;
    const char* steps;
    bool failed;
};

void PrintTo(const LastOutput& c, std::ostream* out) { *out << c.name; }

class EndWithOutput : public EndRace, public testing::WithParamInterface<LastOutput> {};

TEST_P(EndWithOutput, ItsProgressCountsAndItsTextFollowsTheReport)
{
    const LastOutput& c = GetParam();
    AddScript("a.ac3", c.steps);
    AddScript("b.ac3", "line next file");
    endsBeforeTheFirstQuery = true;
    RunToEnd();
    const QStringList lines = PaneLines();
    const QString failure = QString::fromUtf8("[ПОМИЛКА] Помилка при обробці файлу");
    const QString dashes(78, '-');
    EXPECT_EQ(lines.count(failure), c.failed ? 1 : 0) << Pane().toStdString();
    // the report's lines, the log between its dashes and the empty line
    // after them (the log ends with a line break), then the words
    const int words = lines.indexOf("last words ");
    const int notice = lines.indexOf(QString::fromUtf8("[УВАГА] Обробка файлу - ") + workDir.path() + "/a.ac3");
    const int expected = c.failed ? lines.lastIndexOf(dashes) + 2 : notice + 1;
    EXPECT_EQ(words, expected) << Pane().toStdString();
    EXPECT_GT(lines.indexOf("next file "), words);
    ExpectWindowGivenBack();
}

INSTANTIATE_TEST_SUITE_P(EndRace, EndWithOutput, testing::Values(
    LastOutput{"AFailure", "progress process 10 20\nline last words\nexit 2", true},
    // its 99 comes in the same output, and counts
    LastOutput{"NinetyNineThenAFailureCode", "progress process 97 99\nline last words\nexit 1", false}),
    [](const testing::TestParamInfo<LastOutput>& info) { return std::string(info.param.name); });

}  // namespace
