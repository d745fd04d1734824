// Start-up through the entry: the windows it creates, and how a failure
// is shown.
#include "AppFixture.h"

#include "Layout.h"
#include "Velmora.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

class Startup : public AppTest {
protected:
    // Runs the entry; a test that lets it reach the loop closes the main window.
    // The timers go with the call, so none fires in a later test.
    int RunEntry(std::function<void()> whileRunning = {})
    {
        QTimer closer, probe;
        closer.setSingleShot(true);
        probe.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [] { if (Form1 && Form1->Visible()) Form1->Close(); });
        if (whileRunning) QObject::connect(&probe, &QTimer::timeout, whileRunning);
        closer.start(50);
        probe.start(20);
        return WinMain(nullptr, nullptr, nullptr, 1);
    }
    static bool AnyWindowShown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) return true;
        return false;
    }
    void BreakLayout(const std::string& name, std::optional<QByteArray> replacement)
    {
        SetLayoutSource([=](const std::string& resource) -> std::optional<QByteArray> {
            if (resource == name) return replacement;
            QFile f(QString(":/forms/%1.ui").arg(QString::fromStdString(resource)));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        });
    }
};

TEST_F(Startup, CreatesBothWindowsShowsTheMainOneAndReturnsZero)
{
    bool shownWhileRunning = false;
    EXPECT_EQ(RunEntry([&] { shownWhileRunning = Form1 && Form1->Visible() && Form3 && !Form3->Visible(); }), 0);
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Application->Title, AnsiString("Eac3to Velmora"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Startup, TheWindowsGlobalsAreEmptiedWhenTheWindowsAreDestroyed)
{
    CreateForms();
    ASSERT_NE(Form1, nullptr);
    ASSERT_NE(Form3, nullptr);
    Application->DestroyForms();
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form3, nullptr);
}

// The task bar names a window by its caption and groups windows by their
// class (on X, WM_CLASS, taken from the application's name): the class is the
// program's own, never the title.
TEST_F(Startup, TheWindowsKeepTheProgramsClassWhateverTheTitle)
{
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_EQ(QCoreApplication::applicationName().toStdString(), "velmora");
    EXPECT_EQ(Application->Title, AnsiString("Eac3to Velmora"));
}

TEST_F(Startup, BothWindowsShowTheProgramsIcon)
{
    EXPECT_EQ(RunEntry(), 0);
    // as a window pixmap holds it
    const QImage icon = QPixmap(VELMORA_SOURCE_DIR "resources/velmora.png").toImage();
    ASSERT_FALSE(icon.isNull());
    for (TForm* form : {static_cast<TForm*>(Form1), static_cast<TForm*>(Form3)}) {
        SCOPED_TRACE(form->Caption().c_str());
        const QIcon shown = form->Window()->windowIcon();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixmap(icon.size()).toImage().convertToFormat(QImage::Format_ARGB32),
                  icon.convertToFormat(QImage::Format_ARGB32));
    }
}

// The desktop entry names the program's icon and the class its windows carry.
TEST_F(Startup, TheDesktopEntryNamesTheIconAndTheWindowsClass)
{
    QFile entry(VELMORA_SOURCE_DIR "resources/velmora.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split('\n');
    EXPECT_TRUE(lines.contains("Icon=velmora"));
    EXPECT_TRUE(QFile::exists(VELMORA_SOURCE_DIR "resources/velmora.png"));
    EXPECT_TRUE(lines.contains("StartupWMClass=velmora"));
}

struct BrokenLayout {
    const char* name;
    const char* resource;
    std::optional<QByteArray> replacement;
    const char* messageStart;
};

void PrintTo(const BrokenLayout& c, std::ostream* os) { *os << c.name; }

class BrokenLayoutStartup : public Startup, public testing::WithParamInterface<BrokenLayout> {};

TEST_P(BrokenLayoutStartup, ShowsTheLibrarysMessageAndEndsWithNoWindow)
{
    const BrokenLayout& c = GetParam();
    BreakLayout(c.resource, c.replacement);
    EXPECT_EQ(RunEntry(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Eac3to Velmora");
    EXPECT_EQ(boxes[0].text.rfind(c.messageStart, 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_FALSE(AnyWindowShown());
    // the about window comes second: when it fails the main window is made, never shown
    EXPECT_EQ(Form1 != nullptr, std::string(c.resource) == "TFORM3");
    EXPECT_EQ(Form3, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BrokenLayoutStartup, testing::Values(
    BrokenLayout{"MainMissing", "TFORM1", std::nullopt, "Resource TFORM1 not found"},
    BrokenLayout{"MainDamaged", "TFORM1", QByteArray("<ui version=\"4.0\"><widget class="), "Error reading TFORM1"},
    BrokenLayout{"MainWithoutAControl", "TFORM1",
                 QByteArray("<ui version=\"4.0\"><widget class=\"QWidget\" name=\"Form1\"/></ui>"),
                 "Error reading TFORM1"},
    BrokenLayout{"AboutMissing", "TFORM3", std::nullopt, "Resource TFORM3 not found"},
    BrokenLayout{"AboutDamaged", "TFORM3", QByteArray("not a layout"), "Error reading TFORM3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Startup, AnythingButAnExceptionIsShownWithAnEmptyText)
{
    SetLayoutSource([](const std::string&) -> std::optional<QByteArray> { throw 42; });
    EXPECT_EQ(RunEntry(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "");
    EXPECT_EQ(boxes[0].caption, "Eac3to Velmora");
    EXPECT_FALSE(AnyWindowShown());
}

TEST_F(Startup, TheOptionLineIsBuiltAtTheFirstActivation)
{
    QString lineWhileRunning = "unset";
    bool bitRateHidden = false;
    EXPECT_EQ(RunEntry([&] {
        QApplication::setActiveWindow(Form1->Window());
        lineWhileRunning = Form1->Edit2->Text().ToQString();
        bitRateHidden = !Form1->CBitRate->Visible() && Form1->CBitDepth->Visible();
    }), 0);
    EXPECT_EQ(lineWhileRunning, QString());
    EXPECT_TRUE(bitRateHidden);
}

}  // namespace
