// Filling and emptying the input list, and choosing the output folder.
#include "AppFixture.h"

#include "Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Each test works in a fresh temporary folder with the subfolders a, b and folder and four empty
// files, while the open and folder dialogs are answered through the hooks.
class InputList : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CreateForms();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("a");
        QDir(dir.path()).mkpath("b");
        QDir(dir.path()).mkpath("folder");
        // notes.txt stands for a file whose kind the list does not filter out.
        for (const char* f : {"a/one.ac3", "a/two.wav", "b/three.dts", "a/notes.txt"}) Touch(f);
        // Each request is recorded and answered with openAnswer, where nullopt means a cancelled
        // dialog.
        SetOpenDialogHook([this](const TOpenDialogRequest& r) {
            openRequests.push_back(r);
            return openAnswer;
        });
        SetFolderDialogHook([this](const TFolderDialogRequest& r) {
            folderRequests.push_back(r);
            return folderAnswer;
        });
    }
    // Opening for writing creates an empty file; if that fails, the ASSERT fails the test and
    // returns from this helper.
    void Touch(const QString& name)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    // The path in the program's 8-bit text, the form that list entries and Edit1 take.
    AnsiString APath(const QString& name) const { return AnsiString::FromQString(Path(name)); }

    // A real drop of these files on the list, as the desktop delivers it.
    void Drop(const QStringList& names)
    {
        QList<QUrl> urls;
        // Names that start with '/' are used as they are; all others are taken under the temporary
        // folder.
        for (const QString& n : names) urls << QUrl::fromLocalFile(n.startsWith('/') ? n : Path(n));
        QMimeData mime;
        mime.setUrls(urls);
        QWidget* target = static_cast<QListWidget*>(Form1->FileList->Widget())->viewport();
        QPointF at(10, 10);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        // Checked after every drop, so each drop must give its handle back.
        EXPECT_EQ(OutstandingDropHandles(), 0) << "a drop handle was not released";
    }
    std::vector<AnsiString> Entries() const
    {
        std::vector<AnsiString> e;
        for (int i = 0; i < Form1->FileList->Items()->Count(); ++i) e.push_back(Form1->FileList->Items()->Strings(i));
        return e;
    }
    // Across the tests, the clear, delete and start buttons go on and off together with the list
    // having entries.
    void ExpectListButtons(bool enabled)
    {
        EXPECT_EQ(Form1->ClearFileList->Enabled(), enabled);
        EXPECT_EQ(Form1->DeleteFile1->Enabled(), enabled);
        EXPECT_EQ(Form1->BStart->Enabled(), enabled);
    }
    // Both bars are set to 100 so a test can see whether an action put them back to 0.
    void FillBars()
    {
        Form1->ProgressBar1->SetPosition(100);
        Form1->Progress1->SetPosition(100);
    }
    void ExpectBars(int position)
    {
        EXPECT_EQ(Form1->ProgressBar1->Position(), position);
        EXPECT_EQ(Form1->Progress1->Position(), position);
    }

    QTemporaryDir dir;
    std::vector<TOpenDialogRequest> openRequests;
    std::vector<TFolderDialogRequest> folderRequests;
    std::optional<QStringList> openAnswer;
    std::optional<QString> folderAnswer;
};

// The folder is skipped, both files are taken in drop order, Edit1 gets a's folder with its
// separator, and the bars go back to 0.
TEST_F(InputList, ADropSkipsFoldersAndTakesTheFirstFilesFolder)
{
    FillBars();
    Drop({"folder", "a/one.ac3", "b/three.dts"});
    EXPECT_EQ(Entries(), (std::vector<AnsiString>{APath("a/one.ac3"), APath("b/three.dts")}));
    EXPECT_EQ(Form1->Edit1->Text(), APath("a/"));
    ExpectListButtons(true);
    ExpectBars(0);
}

TEST_F(InputList, ADropTakesWhateverItNames)
{
    Drop({"a/one.ac3"});
    // The list keeps duplicates and checks neither a file's kind nor whether it exists.
    Drop({"a/one.ac3", "a/notes.txt", "a/gone.wav"});  // a duplicate, an unknown kind, a missing file
    EXPECT_EQ(Entries(), (std::vector<AnsiString>{APath("a/one.ac3"), APath("a/one.ac3"), APath("a/notes.txt"),
                                                  APath("a/gone.wav")}));
}

// With nothing taken, the buttons stay off and the bars stay full.
TEST_F(InputList, ADropOfFoldersOnlyOrDuringARunChangesNothing)
{
    FillBars();
    Drop({"folder", "a"});
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(Form1->Edit1->Text().IsEmpty());
    ExpectListButtons(false);
    ExpectBars(100);

    // With Button1 off, the drop is refused whole, even for a file it would otherwise take.
    Form1->Button1->SetEnabled(false);  // as a run leaves it
    Drop({"a/one.ac3"});
    EXPECT_TRUE(Entries().empty());
    ExpectBars(100);
}

TEST_F(InputList, TheOutputFolderIsTakenOnlyIntoAnEmptyListAndAnEmptyLine)
{
    // nullptr in expected stands for the first dropped file's folder; only an empty list together
    // with an empty line takes it, and a single blank already counts as a set folder.
    struct Case { const char* name; const char* edit1; bool listHasEntries; const char* expected; };
    const Case cases[] = {
        {"EmptyBoth", "", false, nullptr},  // nullptr: the first file's folder
        {"OneBlankCountsAsSet", " ", false, " "},
        {"ListNotEmpty", "", true, ""},
        {"TypedFolderKept", "/typed", false, "/typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list.
        Form1->ClearFileListClick(nullptr);
        if (c.listHasEntries) Form1->FileList->Items()->Add(APath("b/three.dts"));
        Form1->Edit1->SetText(c.edit1);
        Drop({"a/one.ac3"});
        EXPECT_EQ(Form1->Edit1->Text(), c.expected ? AnsiString(c.expected) : APath("a/"));
    }
}

// Clearing the list leaves Edit1 alone, so the next drop keeps a/; only after the line is emptied
// does a drop bring in b/.
TEST_F(InputList, AClearedListTakesTheFolderAgainOnlyWhenTheLineWasEmptied)
{
    Drop({"a/one.ac3"});
    Form1->ClearFileListClick(nullptr);
    EXPECT_EQ(Form1->Edit1->Text(), APath("a/"));
    Drop({"b/three.dts"});
    EXPECT_EQ(Form1->Edit1->Text(), APath("a/"));
    Form1->ClearFileListClick(nullptr);
    Form1->Edit1->SetText("");
    Drop({"b/three.dts"});
    EXPECT_EQ(Form1->Edit1->Text(), APath("b/"));
}

TEST_F(InputList, ALongDroppedNameArrivesWhole)
{
    // The name grows by 33 characters a step, from 1 to 331 after ten steps, so the dropped path
    // is well over 300.
    QString deep = "a";
    while (deep.size() < 300) deep += "/a-folder-with-a-rather-long-name";
    QDir(dir.path()).mkpath(deep);
    Touch(deep + "/track.ac3");
    Drop({deep + "/track.ac3"});
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_GT(Entries()[0].Length(), 300);
    EXPECT_EQ(Entries()[0], APath(deep + "/track.ac3"));
}

// Of the three names, the Chinese and Greek ones are left out and the Ukrainian one is taken; one
// wide warning box owned by the main window lists the left-out full paths, one per line, in drop
// order.
TEST_F(InputList, ANameCodePage1251CannotHoldIsLeftOutAndShownAsItIs)
{
    const QString chinese = QString::fromUtf8("a/中文.ac3"), greek = QString::fromUtf8("b/Ωμέγα.wav");
    for (const QString& name : {chinese, greek, QString::fromUtf8("a/Доріжка.ac3")}) Touch(name);
    Drop({chinese, QString::fromUtf8("a/Доріжка.ac3"), greek});
    EXPECT_EQ(Entries(), (std::vector<AnsiString>{APath(QString::fromUtf8("a/Доріжка.ac3"))}));
    ASSERT_EQ(boxes.size(), 1u);
    const std::wstring expected =
        L"Назви цих файлів містять символи, яких немає в кодовій сторінці 1251, "
        L"тому їх не можна передати конвертору, і їх пропущено:\n\n" +
        Path(chinese).toStdWString() + L"\n" + Path(greek).toStdWString();
    EXPECT_EQ(boxes[0].wideText, expected);
    EXPECT_EQ(boxes[0].wideCaption, L"Eac3to Velmora");
    EXPECT_EQ(boxes[0].type, UINT(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(boxes[0].owner, Form1->Handle());
}

// Folders are never named, even when code page 1251 can't hold them, and a drop refused during a
// run names nothing; only a file that would otherwise be taken is told.
TEST_F(InputList, OnlyFilesThatWouldHaveBeenTakenAreTold)
{
    const QString file = QString::fromUtf8("a/中文.ac3"), folder = QString::fromUtf8("文件夹");
    Touch(file);
    QDir(dir.path()).mkpath(folder);
    struct Case { const char* name; QStringList drop; bool duringRun; size_t told; };
    const Case cases[] = {
        {"AFolder", {folder, "a/one.ac3"}, false, 0},
        {"ADropRefusedWhole", {file}, true, 0},
        {"AFile", {folder, file}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        Form1->Button1->SetEnabled(!c.duringRun);
        Drop(c.drop);
        EXPECT_EQ(boxes.size(), c.told);
    }
    // boxes is cleared before each case, so what remains is the AFile case's single box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].wideText.find(Path(file).toStdWString()), std::wstring::npos);
    EXPECT_EQ(boxes[0].wideText.find(folder.toStdWString()), std::wstring::npos);
}

// The open dialog's names go through the same code page check as a drop's.
TEST_F(InputList, TheOpenDialogTellsTheNamesItLeavesOut)
{
    const QString chinese = Path(QString::fromUtf8("a/中文.ac3"));
    openAnswer = QStringList{chinese, Path("a/one.ac3")};
    Form1->Button1->Click();
    EXPECT_EQ(Entries(), (std::vector<AnsiString>{APath("a/one.ac3")}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].wideText.find(chinese.toStdWString()), std::wstring::npos);
}

TEST_F(InputList, TheOpenDialogAppendsItsNamesInItsOrder)
{
    Form1->FileList->Items()->Add(APath("b/three.dts"));
    openAnswer = QStringList{Path("a/two.wav"), Path("a/one.ac3")};
    FillBars();
    Form1->Button1->Click();
    ASSERT_EQ(openRequests.size(), 1u);
    // The dialog gets the form's own filter, the first filter index and these options.
    EXPECT_EQ(openRequests[0].Filter, Form1->OpenDialog->Filter);
    EXPECT_EQ(openRequests[0].FilterIndex, 1);
    EXPECT_EQ(openRequests[0].Options, unsigned(ofHideReadOnly | ofAllowMultiSelect | ofEnableSizing));
    EXPECT_EQ(Entries(), (std::vector<AnsiString>{APath("b/three.dts"), APath("a/two.wav"), APath("a/one.ac3")}));
    EXPECT_TRUE(Form1->Edit1->Text().IsEmpty());  // the list was not empty
    ExpectListButtons(true);
    ExpectBars(0);
}

// With an empty list, the folder comes from the dialog's first name, b, even though a sorts first.
TEST_F(InputList, TheOpenDialogsFirstNameGivesTheFolderOfAnEmptyList)
{
    openAnswer = QStringList{Path("b/three.dts"), Path("a/one.ac3")};
    Form1->Button1->Click();
    EXPECT_EQ(Form1->Edit1->Text(), APath("b/"));
}

TEST_F(InputList, ACancelledOpenDialogChangesNothing)
{
    FillBars();
    // nullopt means a cancelled dialog: no entry is added, the buttons stay off and the bars keep
    // their place.
    openAnswer = std::nullopt;
    Form1->Button1->Click();
    EXPECT_TRUE(Entries().empty());
    ExpectListButtons(false);
    ExpectBars(100);
}

TEST_F(InputList, DeleteTakesTheSelectedEntryAndClearTakesAll)
{
    Drop({"a/one.ac3", "a/two.wav"});
    FillBars();
    // With no entry selected (-1), delete removes nothing.
    Form1->FileList->SetItemIndex(-1);
    Form1->DeleteFile1->Click();
    EXPECT_EQ(Entries().size(), 2u);

    Form1->FileList->SetItemIndex(0);
    Form1->DeleteFile1->Click();
    EXPECT_EQ(Entries(), (std::vector<AnsiString>{APath("a/two.wav")}));
    ExpectListButtons(true);

    Form1->FileList->SetItemIndex(0);
    Form1->DeleteFile1->Click();
    EXPECT_TRUE(Entries().empty());
    ExpectListButtons(false);

    Form1->ClearFileListClick(nullptr);  // on an empty list: disables again
    ExpectListButtons(false);
    // Edit1 still holds a/ from the first drop, because clearing never empties it.
    EXPECT_EQ(Form1->Edit1->Text(), APath("a/"));
    ExpectBars(100);
}

// After a delete no entry is selected, so a second click removes nothing.
TEST_F(InputList, ADeleteLeavesNoEntrySelected)
{
    Drop({"a/one.ac3", "a/two.wav", "b/three.dts"});
    // Each row in turn is deleted and then restored with one.ac3 at the same place, so every round
    // starts from three entries.
    for (int row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        std::vector<AnsiString> before = Entries();
        Form1->FileList->SetItemIndex(row);
        Form1->DeleteFile1->Click();
        EXPECT_EQ(Form1->FileList->ItemIndex(), -1);
        // This click finds nothing selected and leaves the list as the first delete left it.
        Form1->DeleteFile1->Click();
        before.erase(before.begin() + row);
        EXPECT_EQ(Entries(), before);
        Form1->FileList->Items()->Insert(row, APath("a/one.ac3"));
    }
}

// The dialog opens at Edit1's text only when that folder exists; the answer gets one '/' appended
// unless it already ends in one, as the root does, and a cancel leaves Edit1 as it was.
TEST_F(InputList, TheFolderDialogAsksAndAppendsOneSeparator)
{
    struct Case {
        const char* name;
        QString edit1;             // before
        bool startsThere;          // the dialog opens at Edit1's folder
        std::optional<QString> answer;
        QString expected;
    };
    QString a = Path("a");
    const Case cases[] = {
        {"ExistingStart", a + "/", true, Path("b"), Path("b") + "/"},
        {"MissingStart", Path("nothere"), false, Path("b"), Path("b") + "/"},
        {"EmptyStart", "", false, a, a + "/"},
        {"Root", a, true, QString("/"), "/"},
        {"Cancelled", a, true, std::nullopt, a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folderRequests.clear();
        Form1->Edit1->SetText(AnsiString::FromQString(c.edit1));
        folderAnswer = c.answer;
        Form1->Button2->Click();
        ASSERT_EQ(folderRequests.size(), 1u);
        const TFolderDialogRequest& r = folderRequests[0];
        EXPECT_EQ(r.Prompt, A("Виберіть папку для зберігання файлів"));
        EXPECT_EQ(r.Flags, 0x241u);
        EXPECT_TRUE(r.Root.IsEmpty());
        EXPECT_EQ(r.InitialSelection, c.startsThere ? AnsiString::FromQString(c.edit1) : AnsiString());
        EXPECT_EQ(Form1->Edit1->Text(), AnsiString::FromQString(c.expected));
    }
}

}  // namespace
