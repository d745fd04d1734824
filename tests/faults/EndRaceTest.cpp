// A converter that ends just as the worker looks at it: after the worker has
// read its exit code (still active), before it asks whether it has ended.
#include "RunFixture.h"

#include <atomic>

namespace {
std::atomic<bool> endsRightAfterTheQuery{false};
}  // namespace

// The layer's GetExitCodeProcess, wrapped at link time (see CMakeLists.txt).
extern "C" BOOL __real__Z18GetExitCodeProcessPvPj(HANDLE process, DWORD* code);
extern "C" BOOL __wrap__Z18GetExitCodeProcessPvPj(HANDLE process, DWORD* code)
{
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

}  // namespace
