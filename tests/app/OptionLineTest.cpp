// The option line: built from the option controls at the first activation
// and at every option change, and kept as typed in between.
#include "AppFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <set>

namespace {

// Each test starts with the window created and shown, so its first activation has already built
// the option line.
class OptionLine : public AppTest {
protected:
    // Makes the window the active one (none: another program's).
    static void Activate(QWidget* window)
    {
        // Makes up to 100 tries, pumping 5 ms each time, until Qt reports the window as active.
        for (int i = 0; i < 100; ++i) {
            QApplication::setActiveWindow(window);
            Pump(5);
            if (QApplication::activeWindow() == window) return;
            // Clears the active window between tries, so the next setActiveWindow is a real
            // change.
            QApplication::setActiveWindow(nullptr);
        }
    }
    void SetUp() override
    {
        AppTest::SetUp();
        CreateForms();
        ShowMainWindow();
    }
    // Reads the line the window keeps in Edit2.
    std::string Line() const { return Form1->Edit2->Text().str(); }
    // Setting Checked also runs the box's handler, as the line changes right after each Tick in
    // these tests.
    void Tick(TCheckBox* box, bool on) { box->SetChecked(on); }
};

// The format starts at WAV (index 0), so the bit depth is shown and its label too, while the
// bitrate and its label are hidden.
TEST_F(OptionLine, TheFirstActivationBuildsAnEmptyLineAndShowsTheBitDepth)
{
    EXPECT_EQ(Line(), "");
    EXPECT_TRUE(Form1->CBitDepth->Visible());
    EXPECT_TRUE(Form1->Label10->Visible());
    EXPECT_FALSE(Form1->CBitRate->Visible());
    EXPECT_FALSE(Form1->Label11->Visible());
}

// FrameRateTicked maps index 3 to "-25.000" and index 0 to "-ChangeTo23.976". There is no "
// -r8brain", because the pair 3 to 0 is not in the table below. In EverythingForAc3 the pair 7 to
// 4 is listed, so " -r8brain" follows. With AC3, bitrate index 4 gives "-640". The last case shows
// that with FrameRate unticked, that same pair yields no frame-rate options.
TEST_F(OptionLine, LinesForTheirSettings)
{
    struct Case {
        const char* name;
        bool frameRate; int fps1, fps2, resample, bitDepth, bitRate, format; bool no2ndPass;
        const char* line;
    };
    const Case cases[] = {
        {"Defaults", false, 3, 0, 0, 0, 2, 0, false, ""},
        {"FrameRateTicked", true, 3, 0, 0, 0, 2, 0, false, " -25.000 -ChangeTo23.976"},
        {"EverythingForAc3", true, 7, 4, 2, 0, 4, 2, true,
         " -48.000 -ChangeTo29.970 -r8brain -resampleTo48000 -640 -no2ndpass"},
        {"MultichannelWav", false, 3, 0, 4, 4, 2, 1, false, " -resampleTo96000 -full"},
        {"Ac3DropsHighRatesAndDepth", false, 3, 0, 3, 2, 2, 2, false, " -384"},
        {"Ac3Keeps44100", false, 3, 0, 1, 0, 0, 2, false, " -resampleTo44100 -192"},
        {"WavKeeps88200", false, 3, 0, 3, 1, 2, 0, false, " -resampleTo88200 -down16"},
        {"Depth32", false, 3, 0, 0, 3, 2, 0, true, " -down32 -no2ndpass"},
        {"PairOutsideTheTableWhileUnticked", false, 7, 4, 0, 0, 2, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form1->CFPS1->SetItemIndex(c.fps1);
        Form1->CFPS2->SetItemIndex(c.fps2);
        Form1->CResample->SetItemIndex(c.resample);
        Form1->CBitDepth->SetItemIndex(c.bitDepth);
        Form1->CBitRate->SetItemIndex(c.bitRate);
        Form1->FileFormat->SetItemIndex(c.format);
        Form1->CheckBox1->SetChecked(c.no2ndPass);
        Form1->FrameRate->SetChecked(c.frameRate);
        // Called directly after every setter, so the line reflects the whole case whichever
        // setters run a handler on their own.
        Form1->CreateCommandLine();
        EXPECT_EQ(Line(), c.line);
    }
}

TEST_F(OptionLine, R8brainExactlyForTheFortyTwoPairs)
{
    // by source index, the target indexes that take " -r8brain"
    const std::vector<std::vector<int>> table = {
        {}, {2, 4, 6, 9}, {1, 4, 6, 9}, {4, 5, 6, 7, 9, 10}, {1, 2, 3, 6}, {3, 6, 7, 9},
        {1, 2, 3, 4, 5}, {3, 4, 5, 9}, {9, 10}, {1, 2, 3, 4, 5, 7, 8}, {3, 8}};
    const char* rates[] = {"23.976", "24.000", "24.975", "25.000", "29.970", "30.000",
                           "47.952", "48.000", "50.000", "59.940", "60.000"};
    Tick(Form1->FrameRate, true);
    int pairs = 0;
    for (int from = 0; from < 11; ++from) {
        for (int to = 0; to < 11; ++to) {
            // Choose runs the list's handler, so the line is rebuilt without calling
            // CreateCommandLine.
            Form1->CFPS1->Choose(from);
            Form1->CFPS2->Choose(to);
            bool listed = std::count(table[from].begin(), table[from].end(), to) > 0;
            pairs += listed;
            std::string expected = std::string(" -") + rates[from] + " -ChangeTo" + rates[to] +
                                   (listed ? " -r8brain" : "");
            EXPECT_EQ(Line(), expected) << from << " to " << to;
        }
    }
    EXPECT_EQ(pairs, 42);
}

TEST_F(OptionLine, TheFrameRateBoxEnablesItsGroupAndKeepsThePair)
{
    // Pair 9 to 4 is in the r8brain table. The three lines below show that unticking clears the
    // line while keeping both indexes for the next tick.
    Form1->CFPS1->SetItemIndex(9);
    Form1->CFPS2->SetItemIndex(4);
    Tick(Form1->FrameRate, true);
    for (TControl* c : std::initializer_list<TControl*>{Form1->GroupBox1, Form1->CFPS1, Form1->CFPS2, Form1->Label2, Form1->Label3})
        EXPECT_TRUE(c->Enabled());
    EXPECT_EQ(Line(), " -59.940 -ChangeTo29.970 -r8brain");
    Tick(Form1->FrameRate, false);
    EXPECT_EQ(Line(), "");
    for (TControl* c : std::initializer_list<TControl*>{Form1->GroupBox1, Form1->CFPS1, Form1->CFPS2, Form1->Label2, Form1->Label3})
        EXPECT_FALSE(c->Enabled());
    Tick(Form1->FrameRate, true);
    EXPECT_EQ(Line(), " -59.940 -ChangeTo29.970 -r8brain");
}

TEST_F(OptionLine, Ac3SwapsTheBitDepthForTheBitrateAndBack)
{
    // Index 2 of the bit depth gives " -down24". Switching to AC3 replaces it with the default
    // bitrate " -384". The depth index survives, so going back to WAV restores " -down24".
    Form1->CBitDepth->Choose(2);
    EXPECT_EQ(Line(), " -down24");
    Form1->FileFormat->Choose(2);
    EXPECT_EQ(Line(), " -384");
    EXPECT_FALSE(Form1->CBitDepth->Visible());
    EXPECT_FALSE(Form1->Label10->Visible());
    EXPECT_TRUE(Form1->CBitRate->Visible());
    EXPECT_TRUE(Form1->Label11->Visible());
    EXPECT_EQ(Form1->CBitDepth->ItemIndex(), 2);
    Form1->FileFormat->Choose(1);
    EXPECT_EQ(Line(), " -down24");
    EXPECT_TRUE(Form1->CBitDepth->Visible());
    EXPECT_FALSE(Form1->CBitRate->Visible());
}

TEST_F(OptionLine, EachChoiceInAListRunsTheHandlerOnce)
{
    for (TComboBox* list : {Form1->CFPS1, Form1->CFPS2, Form1->CResample, Form1->CBitDepth,
                            Form1->CBitRate, Form1->FileFormat}) {
        SCOPED_TRACE(list->Name().c_str());
        int runs = 0;
        // Wraps whichever of OnClick and OnChange is bound, counting before calling the bound
        // handler. Its copy is captured by value, so the wrapper does not call itself.
        for (TNotifyEvent* event : {&list->OnClick, &list->OnChange}) {
            if (!*event) continue;
            *event = [&runs, handler = *event](TObject* s) { ++runs; handler(s); };
        }
        list->Choose(1);
        // Exactly one run per choice, whichever event the list binds.
        EXPECT_EQ(runs, 1);
    }
}

// Counts the activations Qt delivers to a window.
class ActivationCounter : public QObject {
public:
    int count = 0;
    // Returns false so the activation still reaches the window after being counted.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate) ++count;
        return false;
    }
};

TEST_F(OptionLine, AHandEditLastsUntilTheNextOptionChange)
{
    ActivationCounter activations;
    Form1->Window()->installEventFilter(&activations);
    Form1->Edit2->SetText(" -typed by hand");

    // back from the about window
    QTimer::singleShot(0, [] { Form3->Close(); });
    // Opens the about window. The timer queued just before closes Form3 from the event loop.
    Form1->Label6Click(nullptr);
    Activate(Form1->Window());
    // back from a message box or a dialog, and from another program's window
    QMessageBox box;
    box.show();
    Activate(&box);
    box.hide();
    Activate(nullptr);
    Activate(Form1->Window());
    EXPECT_EQ(Line(), " -typed by hand");
    // At least two activations show the window really was activated again, so the kept line is not
    // merely a missed activation.
    EXPECT_GE(activations.count, 2) << "the window was not activated again";
    Form1->Window()->removeEventFilter(&activations);

    // Ticking and unticking CheckBox1 is an option change. The line is rebuilt from the defaults,
    // which give an empty line.
    Tick(Form1->CheckBox1, true);
    Tick(Form1->CheckBox1, false);
    EXPECT_EQ(Line(), "");
}

}  // namespace
