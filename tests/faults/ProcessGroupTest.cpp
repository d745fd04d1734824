// The converter as the real one runs here: a launcher script that starts
// the converter without exec, and a converter that starts work of its own.
// A skip, a cancel or the close's Yes ends all of it; at the converter's own
// end what it left behind is left alone.
#include "ProcessCounts.h"
#include "RunFixture.h"

#include <QFile>
#include <QTextStream>
#include <fstream>

namespace {

enum class End { Skip, Cancel, CloseYes, ItsOwn };

struct GroupCase {
    const char* name;
    End end;
    int leftBehind;  // live processes of the file's group once the request is done
    int started;     // files whose converter started: each records its group
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }

// Children inherit it, grandchildren too: it finds what our runs started.
constexpr const char* Marker = "VELMORA_GROUP_RUN";

class ProcessGroup : public RunTest, public testing::WithParamInterface<GroupCase> {
protected:
    static void SetUpTestSuite() { setenv(Marker, std::to_string(getpid()).c_str(), 1); }

    void SetUp() override
    {
        RunTest::SetUp();
        groupsFile = workDir.path() + "/groups";
        const QString launcher = programFolder + "eac3to/eac3to.exe";
        ASSERT_TRUE(QFile::remove(launcher));
        QFile f(launcher);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream(&f) << "#!/bin/bash\necho $$ >> '" << groupsFile << "'\n'" << VELMORA_DIR
                        << "eac3to/eac3to.exe' \"$@\"\n";
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void TearDown() override
    {
        if (closed) {
            // As at the program's exit, the worker waits for ever in its call
            // onto the closed window: it is left to the process's end.
            Worker = nullptr;
        }
        RunTest::TearDown();
        // what a failed case left running, and only what is still ours
        for (pid_t group : Groups()) KillProcessesWithEnvironment(Marker, std::to_string(getpid()), group);
    }

    // Each launcher's id, which is its file's process group, in start order.
    std::vector<pid_t> Groups() const
    {
        std::vector<pid_t> groups;
        std::ifstream in(groupsFile.toStdString());
        for (pid_t id; in >> id;) groups.push_back(id);
        return groups;
    }
    std::vector<pid_t> LiveInFirstGroup() const
    {
        const std::vector<pid_t> groups = Groups();
        return groups.empty() ? std::vector<pid_t>{} : LiveProcessesInGroup(groups.front());
    }
    // The second file's converter too (after the close's Yes it is ended at once).
    std::vector<pid_t> LiveInAllGroups() const
    {
        std::vector<pid_t> live;
        for (pid_t group : Groups())
            for (pid_t pid : LiveProcessesInGroup(group)) live.push_back(pid);
        return live;
    }

    QString groupsFile;
    bool closed = false;
};

TEST_P(ProcessGroup, NothingOfAnEndedFileIsLeftRunning)
{
    const GroupCase& c = GetParam();
    // the launcher, the converter and a sleep the converter started
    AddScript("first.ac3", QString("spawn-child 600000\nline started\n") + (c.end == End::ItsOwn ? "exit 0" : "hang"));
    AddScript("second.ac3", "line second file");
    Start();
    ASSERT_NE(Worker, nullptr);
    ASSERT_TRUE(c.end == End::ItsOwn || WaitUntil([&] { return LiveInFirstGroup().size() == 3; }, HangGuardMs))
        << "the converter's group never held its three processes";

    bool canClose = true;
    switch (c.end) {
    case End::Skip: Form1->Button4->Click(); break;
    case End::Cancel: Form1->BStop->Click(); break;
    case End::CloseYes:
        // closed as the window's close button does: asked, answered, and
        // then no call of the worker's reaches the window again
        boxAnswer = IDYES;
        Form1->Close();
        canClose = !Form1->Visible();
        closed = true;
        break;
    case End::ItsOwn: break;
    }
    EXPECT_TRUE(canClose);
    ASSERT_TRUE(closed || WaitUntil([] { return Worker->Finished(); }, HangGuardMs)) << "the run did not end";
    Pump();

    // A kill ends the group at once, but the kernel takes its moment.
    std::vector<pid_t> live;
    WaitUntil([&] {
        live = LiveInAllGroups();
        return int(live.size()) <= c.leftBehind;
    }, HangGuardMs);
    EXPECT_EQ(int(live.size()), c.leftBehind);

    // Every file that started recorded its group, so every group was looked
    // at; after the close's Yes no file started after the first, and none
    // is reported failed.
    EXPECT_EQ(int(Groups().size()), c.started);
    const int reports = Pane().count(QString::fromUtf8("[ПОМИЛКА] Помилка при обробці файлу"));
    EXPECT_EQ(reports, 0) << Pane().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Launcher, ProcessGroup, testing::Values(
    GroupCase{"Skip", End::Skip, 0, 2},
    GroupCase{"Cancel", End::Cancel, 0, 1},
    GroupCase{"CloseYes", End::CloseYes, 0, 1},
    // the sleep it started stays: a converter's helpers may outlive it
    GroupCase{"ItsOwnEnd", End::ItsOwn, 1, 2}),
    [](const testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

}  // namespace
