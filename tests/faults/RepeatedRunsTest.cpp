// Many runs in one process: what each run takes it gives back.
#include "ProcessCounts.h"
#include "RunFixture.h"

#include <iostream>

namespace {

class RepeatedRuns : public RunTest {};

TEST_F(RepeatedRuns, TwoHundredRunsKeepThreadsDescriptorsAndMemoryLevel)
{
    AddScript("quick.ac3", "progress process 50 100\nline Done.");
    RunToEnd();
    // The layer may still be reaping a converter on a thread of its own.
    auto settled = [this](const ProcessCounts& level) {
        ProcessCounts now;
        WaitUntil([&] {
            now = ProcessCounts::Now();
            return now.children == 0 && now.OwnThreads() <= level.OwnThreads() &&
                   now.OwnDescriptors() <= level.OwnDescriptors();
        });
        return now;
    };
    const ProcessCounts first = settled(ProcessCounts::Now());

    for (int run = 2; run <= 200; ++run) {
        RunToEnd();
        ASSERT_TRUE(Pane().contains(QString::fromUtf8("Готово."))) << "run " << run;
        ASSERT_FALSE(Pane().contains(QString::fromUtf8("[ПОМИЛКА]"))) << "run " << run << ": " << Pane().toStdString();
    }
    const ProcessCounts last = settled(first);
    std::cout << "after run 1:   " << first.Describe() << "\nafter run 200: " << last.Describe() << std::endl;
    // a thread that was still ending at the first count may be gone by now
    EXPECT_LE(last.OwnThreads(), first.OwnThreads());
    EXPECT_LE(last.OwnDescriptors(), first.OwnDescriptors());
    EXPECT_EQ(last.pipes, first.pipes);
    EXPECT_EQ(last.children, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // (a sanitizer holds freed memory back for its checks: there it only grows)
    EXPECT_LE(last.rssKb, first.rssKb + 10 * 1024);
#endif
    ExpectWindowGivenBack();
}

}  // namespace
