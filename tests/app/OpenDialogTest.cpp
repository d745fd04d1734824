// The open dialog itself, driven as the user drives it: its file name line
// typed and confirmed with Enter.
#include "AppFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

namespace {

class OpenDialog : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CreateForms();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("a");
        for (const char* f : {"a/one.ac3", "a/two.wav", "a/notes"}) {
            QFile file(Path(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ShowMainWindow();
    }
    QString Path(const QString& name) const { return dir.path() + "/" + name; }

    // Clicks "Добавить" and runs what the test does with the dialog once it is open.
    void WithOpenDialog(const std::function<void(QFileDialog*)>& use)
    {
        bool used = false;
        QTimer poll, boxes;
        // a box the dialog raises over itself (a refused name) is answered, so the test goes on
        QObject::connect(&boxes, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QDialog*>(modal); box && !qobject_cast<QFileDialog*>(modal)) box->reject();
        });
        boxes.start(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || used) return;
            used = true;
            dialog->setDirectory(Path("a"));
            use(dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        poll.start(10);
        Form1->Button1->Click();
        EXPECT_TRUE(used) << "no open dialog";
    }
    static void TypeAndConfirm(QFileDialog* dialog, const QString& text)
    {
        auto* line = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(line, nullptr);
        QApplication::setActiveWindow(dialog);
        line->setFocus();
        ASSERT_TRUE(line->hasFocus());
        line->setText(text);
        Pump(20);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(line, &enter);
        Pump(20);
    }
    std::vector<AnsiString> Entries() const
    {
        std::vector<AnsiString> e;
        for (int i = 0; i < Form1->FileList->Items()->Count(); ++i) e.push_back(Form1->FileList->Items()->Strings(i));
        return e;
    }

    QTemporaryDir dir;
};

// Typed names are taken as they stand, whether they exist or not, every one
// in its order, repeats included.
TEST_F(OpenDialog, TakesEveryTypedNameInItsOrder)
{
    struct Case {
        const char* typed;
        std::vector<const char*> entries;  // in the dialog's folder
    };
    const Case cases[] = {
        {R"("one.ac3" "two.wav" "one.ac3")", {"one.ac3", "two.wav", "one.ac3"}},
        {R"("missing.ac3")", {"missing.ac3"}},
        {"missing one.ac3", {"missing one.ac3"}},
        {R"("notes" "two.wav")", {"notes", "two.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Form1->ClearFileListClick(nullptr);
        WithOpenDialog([&](QFileDialog* dialog) { TypeAndConfirm(dialog, c.typed); });
        std::vector<AnsiString> expected;
        for (const char* e : c.entries) expected.push_back(AnsiString::FromQString(Path(QString("a/") + e)));
        EXPECT_EQ(Entries(), expected);
    }
}

// "Все файлы" shows every file, also one with no extension; the first entry is the one in force.
TEST_F(OpenDialog, AllFilesShowsFilesWithoutAnExtension)
{
    std::vector<QStringList> shown;  // the first entry's files, then all files
    QString inForce;
    WithOpenDialog([&](QFileDialog* dialog) {
        inForce = dialog->selectedNameFilter();
        auto* view = dialog->findChild<QListView*>("listView");
        ASSERT_NE(view, nullptr);
        // The folder is read, and a new filter applied, in the background:
        // wait until every file the listing is to show is there (the old
        // listing already shows the ones both filters pass). The time is a
        // hang guard, never a speed check.
        auto names = [&](const QStringList& awaited) {
            QStringList n;
            QElapsedTimer waited;
            waited.start();
            do {
                Pump(10);
                n.clear();
                for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                    n << view->model()->index(r, 0, view->rootIndex()).data().toString();
            } while (!std::all_of(awaited.begin(), awaited.end(), [&](const QString& f) { return n.contains(f); }) &&
                     waited.elapsed() < 300000);
            n.sort();
            return n;
        };
        shown.push_back(names({"one.ac3", "two.wav"}));
        dialog->selectNameFilter(dialog->nameFilters().last());
        shown.push_back(names({"notes", "one.ac3", "two.wav"}));
    });
    EXPECT_TRUE(inForce.startsWith(A("Все поддерживаемые форматы").ToQString())) << inForce.toStdString();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].join(' ').toStdString(), "one.ac3 two.wav");
    EXPECT_EQ(shown[1].join(' ').toStdString(), "notes one.ac3 two.wav");
}

}  // namespace
