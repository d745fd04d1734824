// The about window: its labels, its frame, where it shows, and its link.
#include "AppFixture.h"

#include "BuildSettings.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace {

class AboutWindow : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        SetShellExecuteHook([this](HWND owner, const std::string& verb, const std::string& file, int show) {
            launches.push_back({owner, verb, file, show});
            return true;
        });
        CreateForms();
    }
    struct Launch { HWND owner; std::string verb, file; int show; };
    std::vector<Launch> launches;

    // Shows the about window modally from the main window's link and closes
    // it from inside its modal loop, after running what the test asks.
    void ShowAboutAndClose(const std::function<void()>& whileShown)
    {
        QTimer::singleShot(0, [&] {
            whileShown();
            Form3->Close();
        });
        Click(Form1->Label6->Widget());
    }
    static void Click(QWidget* w, QPoint at = QPoint(2, 2))
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, {}, {});
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
};

TEST_F(AboutWindow, LabelsStandAsTheLayoutGivesThem)
{
    struct Row { TLabel* label; const char* text; int left, top; bool bold; };
    const Row rows[] = {
        {Form3->Label4, "Свои предложения по улучшению программы можете оставлять", 4, 77, false},
        {Form3->Label1, "Программа создана для облегчения обработки аудио дорожек с помощью eac3to и для их пакетной обработки.", 4, 24, false},
        {Form3->Label2, " здесь", 156, 90, true},
        {Form3->Label3, "Velmora v1.01", 4, 8, true},
        {Form3->Label5, "Автор:", 19, 113, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(r.label->Caption(), A(r.text));
        EXPECT_EQ(r.label->Left(), r.left);
        EXPECT_EQ(r.label->Top(), r.top);
        EXPECT_EQ(r.label->Widget()->font().bold(), r.bold);
    }
    EXPECT_EQ(Form3->Label4->Width(), 214);
    EXPECT_EQ(Form3->Label1->Height(), 41);
    // the author line, sized to its text, fits in the window
    EXPECT_EQ(Form3->Label6->Caption(), AnsiString::FromQString(QString::fromUtf8(VELMORA_AUTHOR)));
    EXPECT_EQ(Form3->Label6->Left(), 60);
    EXPECT_EQ(Form3->Label6->Top(), 113);
    EXPECT_LE(Form3->Label6->Left() + Form3->Label6->Width(), Form3->ClientWidth());
    EXPECT_EQ(Form3->Caption(), A("О программе"));
    EXPECT_EQ(Form3->ClientWidth(), 201);
    EXPECT_EQ(Form3->ClientHeight(), 128);
    EXPECT_EQ(Form3->Window()->minimumSize(), Form3->Window()->maximumSize());
    Qt::WindowFlags flags = Form3->Window()->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(Form3->Visible());
}

TEST_F(AboutWindow, EachClickOnTheLinkLaunchesThePageOnce)
{
    ShowAboutAndClose([&] {
        Click(Form3->Label2->Widget());
        Click(Form3->Label2->Widget());
        Click(Form3->Label4->Widget(), QPoint(5, 5));  // the sentence, outside the link
        Click(Form3->Label3->Widget());
        EXPECT_TRUE(Form3->Visible());
    });
    ASSERT_EQ(launches.size(), 2u);
    for (const Launch& l : launches) {
        EXPECT_EQ(l.verb, "open");
        EXPECT_EQ(l.file, VELMORA_FORUM_URL);
        EXPECT_EQ(l.show, SW_SHOW);
        EXPECT_EQ(l.owner, Form3->Handle());
    }
}

TEST_F(AboutWindow, ShowsModallyAndTheSameWindowEachTime)
{
    ShowMainWindow();
    QWidget* window = Form3->Window();
    bool modal = false;
    ShowAboutAndClose([&] { modal = QApplication::activeModalWidget() == window; });
    EXPECT_TRUE(modal);
    EXPECT_FALSE(Form3->Visible());
    ShowAboutAndClose([&] { EXPECT_EQ(Form3->Window(), window); });
}

TEST_F(AboutWindow, CentredOverTheMainWindowOnlyAtItsFirstShow)
{
    ShowMainWindow();
    Form1->Window()->move(100, 80);
    Pump();
    QPoint first;
    ShowAboutAndClose([&] { first = Form3->Window()->frameGeometry().center(); });
    QPoint mainCentre = Form1->Window()->frameGeometry().center();
    EXPECT_LE(std::abs(first.x() - mainCentre.x()), 2);
    EXPECT_LE(std::abs(first.y() - mainCentre.y()), 2);

    QPoint movedTo;
    ShowAboutAndClose([&] { Form3->Window()->move(20, 30); movedTo = Form3->Window()->pos(); });
    Form1->Window()->move(300, 200);
    Pump();
    QPoint again;
    ShowAboutAndClose([&] { again = Form3->Window()->pos(); });
    EXPECT_EQ(again, movedTo);
}

// Whatever the window manager does to the windows while the about window is
// shown, the show lasts until the about window closes, a minimised about window
// comes back with the main window, and the main window works again after it.
// (Run before any test that runs the entry's message loop: once that loop has
// quit, Qt 6.4 ends every later nested loop at once.)
TEST_F(AboutWindow, MinimisedItComesBackWithTheMainWindowAndFreesItWhenClosed)
{
    struct Case {
        const char* name;
        bool about, main;  // which windows are minimised
    };
    const Case cases[] = {{"about", true, false}, {"main", false, true}, {"both", true, true}};
    ShowMainWindow();
    QObject scope;  // the timers go with the test, also when it fails
    QWidget* about = Form3->Window();
    QWidget* main = Form1->Window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool showEnded = false, stillModal = false, cameBack = false, done = false;
        QTimer::singleShot(0, &scope, [&] {
            if (c.about) about->showMinimized();
            if (c.main) main->showMinimized();
        });
        QTimer::singleShot(50, &scope, [&] {
            stillModal = !showEnded && QApplication::activeModalWidget() == about;
            // a click on the task bar's button: the main window shown normally and active
            main->showNormal();
            QApplication::setActiveWindow(main);
        });
        QTimer::singleShot(100, &scope, [&] {
            for (int i = 0; i < 200 && about->isMinimized(); ++i) Pump(5);
            cameBack = about->isVisible() && !about->isMinimized();
            Form3->Close();
            done = true;
        });
        Click(Form1->Label6->Widget());
        showEnded = true;
        for (int i = 0; i < 400 && !done; ++i) Pump(5);
        ASSERT_TRUE(done);
        EXPECT_TRUE(stillModal) << "the modal show ended when a window was minimised";
        EXPECT_TRUE(cameBack) << "the about window stayed minimised";
        EXPECT_FALSE(Form3->Visible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the main window is still blocked";
        about->showNormal();
        about->hide();
    }

    // closed while minimised, as a task bar's menu closes it
    bool done = false;
    QTimer::singleShot(0, &scope, [&] { about->showMinimized(); });
    QTimer::singleShot(50, &scope, [&] {
        Form3->Close();
        done = true;
    });
    Click(Form1->Label6->Widget());
    EXPECT_TRUE(done) << "the modal show ended before the about window closed";
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the main window is still blocked";
}

}  // namespace
