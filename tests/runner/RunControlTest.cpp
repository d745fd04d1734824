// Start, skip, cancel and the close question, as the user drives a run.
#include "RunFixture.h"
#include "../support/Scheduling.h"

#include <filesystem>
#include <sched.h>

#include <QCloseEvent>
#include <QProgressBar>

namespace {

// Runs its action when the watched widget becomes enabled.
struct EnabledWatch : QObject {
    explicit EnabledWatch(std::function<void()> action) : onEnabled(std::move(action)) {}
    std::function<void()> onEnabled;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::EnabledChange && static_cast<QWidget*>(o)->isEnabled()) onEnabled();
        return false;
    }
};

class RunControl : public RunTest {
protected:
    // Asks the main window to close, as its close box does; true when it may.
    bool AskToClose()
    {
        bool canClose = true;
        Form1->FormCloseQuery(Form1, canClose);
        return canClose;
    }
};

TEST_F(RunControl, CancelBeforeTheFirstFileStartsNoConverter)
{
    AddScript("a.ac3", "line should not run");
    AddScript("b.ac3", "line should not run");
    // pressed as soon as the button is usable
    EnabledWatch watch([] { Form1->BStop->Click(); });
    Form1->BStop->Widget()->installEventFilter(&watch);
    RunToEnd();
    Form1->BStop->Widget()->removeEventFilter(&watch);
    EXPECT_EQ(PaneLines(), QStringList{QString::fromUtf8("[УВАГА] Відмінено користувачем")});
    ExpectWindowGivenBack();
    EXPECT_TRUE(AskToClose());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RunControl, AnotherStartWhileARunIsGoingStartsNothing)
{
    AddScript("a.ac3", "line the only run\nsleep 200");
    Start();
    Eac3to* first = Worker;
    Form1->BStartClick(nullptr);  // before the worker has locked the window
    EXPECT_EQ(Worker, first);
    // and once the window is given back, before the run log is written
    int pressesAtTheEnd = 0;
    auto* start = Form1->BStart->Widget();
    EnabledWatch watch([&] { ++pressesAtTheEnd; Form1->BStartClick(nullptr); });
    start->installEventFilter(&watch);
    ASSERT_TRUE(WaitUntil([] { return Worker->Finished(); }));
    start->removeEventFilter(&watch);
    EXPECT_EQ(pressesAtTheEnd, 1);
    EXPECT_EQ(Worker, first);
    std::optional<std::string> log = RunLog();
    ASSERT_TRUE(log);
    EXPECT_NE(log->find("the only run"), std::string::npos);
    EXPECT_EQ(PaneLines().filter(QString::fromUtf8("Обробка файлу")).size(), 1);
}

TEST_F(RunControl, StartAfterARunBeginsAFreshOne)
{
    AddScript("a.ac3", "line first");
    RunToEnd();
    Eac3to* first = Worker;
    Form1->ClearFileListClick(nullptr);
    AddScript("b.ac3", "line second");
    RunToEnd();
    EXPECT_NE(Worker, first);
    EXPECT_EQ(Pane().indexOf("first"), -1);
    EXPECT_NE(Pane().indexOf("second"), -1);
}

TEST_F(RunControl, TheCloseQuestionIsAskedOnlyWhileARunGoes)
{
    EXPECT_TRUE(AskToClose());  // no run yet
    EXPECT_TRUE(boxes.empty());

    AddScript("a.ac3", "line started\nhang");
    Start();
    ASSERT_TRUE(WaitUntil([] { return Worker->ProcessId() != 0; }));
    DWORD converter = Worker->ProcessId();
    boxAnswer = IDNO;
    EXPECT_FALSE(AskToClose());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, A("Процес Кодування не завершено, ви дійсно хочете його відмінити і вийти з программи?").str());
    EXPECT_EQ(boxes[0].caption, A("Увага!").str());
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(boxes[0].owner, Form1->Handle());
    Pump(100);
    EXPECT_EQ(Worker->ProcessId(), converter);  // left alone
    EXPECT_TRUE(Worker->Running);

    Form1->Button4->Click();  // ends the run here
    ASSERT_TRUE(WaitUntil([] { return Worker->Finished(); }));
    boxes.clear();
    EXPECT_TRUE(AskToClose());  // after the run
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RunControl, AConverterStartedAfterTheCloseQuestionsKillIsEndedAtOnce)
{
    // Yes comes while the worker has not yet started its converter: the kill
    // finds no id, and the converter the worker starts next must not outlive it.
    AddScript("a.ac3", "line started\nhang");
    Start();
    Worker->KillConverter();  // the UI thread has not let the worker reach the start
    EXPECT_TRUE(WaitUntil([] { return Worker->Finished(); })) << "the converter kept running";
}

TEST_F(RunControl, TheWorkerRunsAtNice19AndItsConverterAtNormalPriority)
{
    AddScript("a.ac3", "hang");
    Start();
    ASSERT_TRUE(WaitUntil([] { return Worker->ProcessId() != 0; }));
    EXPECT_EQ(SchedulingOf("/proc/" + std::to_string(Worker->ProcessId()) + "/stat"), (Scheduling{0, SCHED_OTHER}));
    // the worker is this process's one thread at nice 19; none is in the idle class
    std::vector<Scheduling> atLowest;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        Scheduling s = SchedulingOf(task.path() / "stat");
        if (s.nice == 19 || s.policy == SCHED_IDLE) atLowest.push_back(s);
    }
    EXPECT_EQ(atLowest, (std::vector<Scheduling>{{19, SCHED_OTHER}}));
    Form1->BStopClick(nullptr);
}

TEST_F(RunControl, SkipAndCancelMoveTheBarsAtOnce)
{
    AddScript("a.ac3", "progress process 25 30\nhang");
    AddScript("b.ac3", "progress process 25 30\nhang");
    Start();
    ASSERT_TRUE(WaitUntil([] { return Form1->ProgressBar1->Position() == 30; }));
    Form1->Button4->Click();
    EXPECT_EQ(Form1->ProgressBar1->Position(), 100);
    EXPECT_TRUE(Worker->SkipFile);
    ASSERT_TRUE(WaitUntil([] { return Form1->Progress1->Position() == 130; }));
    Form1->BStop->Click();
    EXPECT_EQ(Form1->ProgressBar1->Position(), 100);
    EXPECT_EQ(Form1->Progress1->Position(), 200);
    ASSERT_TRUE(WaitUntil([] { return Worker->Finished(); }));
    ExpectWindowGivenBack();
}

}  // namespace
