// The main window as its layout builds it, and how it behaves before any job.
#include "AppFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// One expected control of the main window, compared by name against what the form reports.
struct ControlRow {
    const char* name;
    const char* text;  // caption, text or first item; "" for controls without one
    bool enabled;
    int left, top, width, height;  // width/height < 0: sized to the text
    TAnchors anchors;
};

// Shorthand anchor sets for the table. Each letter stands for one edge: L is akLeft, T is akTop, R
// is akRight, B is akBottom.
constexpr TAnchors LT = akLeft | akTop, LTR = akLeft | akTop | akRight, TR = akTop | akRight,
                   LRB = akLeft | akRight | akBottom, RB = akRight | akBottom, LB = akLeft | akBottom;

// The table has 39 rows, and the test below expects 40 components. So one component of the form is
// checked here only through that count. Label10/Label11 share one place, and so do
// CBitDepth/CBitRate. Before the window is first shown, all four count as visible. Memo2's left of
// -1000 puts it outside the 458-wide client area, though it is still visible.
const ControlRow Controls[] = {
    {"Label1", "Входные файлы:", true, 8, 12, -1, -1, LT},
    {"FileList", "", true, 8, 27, 361, 87, LTR},
    {"Button1", "Добавить", true, 375, 27, 75, 25, TR},
    {"DeleteFile1", "Удалить", false, 375, 58, 75, 25, TR},
    {"ClearFileList", "Очистить", false, 375, 89, 75, 25, TR},
    {"GroupBox1", " ", false, 8, 120, 113, 96, LT},
    {"FrameRate", "Частота кадров", true, 16, 120, 97, 17, LT},
    {"Label2", "Начальная частота", false, 8, 18, -1, -1, LT},
    {"CFPS1", "25.000", false, 8, 32, 99, 21, LT},
    {"Label3", "Конечная частота", false, 8, 57, -1, -1, LT},
    {"CFPS2", "23.976", false, 8, 71, 99, 21, LT},
    {"Label9", "Ресемплирование, Гц", true, 127, 138, -1, -1, LT},
    {"CResample", "не указано", true, 126, 152, 125, 21, LT},
    {"Label10", "Разрядность, бит (WAV)", true, 127, 177, -1, -1, LT},
    {"CBitDepth", "не указано", true, 126, 191, 125, 21, LT},
    {"Label11", "Битрейт кб/с (AC3)", true, 127, 177, -1, -1, LT},
    {"CBitRate", "384", true, 126, 191, 125, 21, LT},
    {"GroupBox6", "Формат выходных файлов", true, 257, 138, 195, 40, LT},
    {"FileFormat", "WAV (каждый канал отдельно)", true, 6, 14, 183, 21, LT},
    {"GroupBox5", "Формат имени выходных файлов", true, 257, 176, 195, 40, LTR},
    {"Edit3", "Имя входного файла", false, 6, 15, 111, 21, LT},
    {"Label8", "+", true, 120, 19, -1, -1, LT},
    {"Edit4", " (Encoded)", true, 131, 15, 59, 21, LTR},
    {"CheckBox1", "Принудительно выключить второй проход", true, 8, 218, 243, 17, LT},
    {"CheckBox2", "Сохранить лог кодирования", true, 260, 218, 187, 17, LT},
    {"Label7", "Командная строка:", true, 8, 237, -1, -1, LT},
    {"Edit2", "eac3to %InputFile% %OutputFile%", true, 8, 252, 442, 21, LTR},
    {"Label5", "Информация:", true, 8, 273, -1, -1, LT},
    {"Memo1", "", true, 8, 288, 442, 140, LTR | akBottom},
    {"ProgressBar1", "", true, 8, 431, 442, 17, LRB},
    {"Progress1", "", true, 8, 451, 442, 17, LRB},
    {"Label4", "Каталог для выходных файлов:", true, 8, 470, -1, -1, LRB},
    {"Edit1", "", true, 8, 483, 360, 21, LRB},
    {"Button2", "Обзор...", true, 375, 481, 75, 25, RB},
    {"BStart", "Начать обработку", false, 8, 506, 113, 25, LB},
    {"Button4", "Пропустить файл", false, 126, 506, 121, 25, RB},
    {"BStop", "Отменить все", false, 252, 506, 116, 25, RB},
    {"Label6", "О программе", true, 374, 518, -1, -1, RB},
    {"Memo2", "", true, -1000, 27, 388, 441, LT},
};

// The first cast that matches decides which property is read. Controls of any other type, such as
// the progress bars, yield an empty string, which the table gives as "".
AnsiString TextOf(TComponent* c)
{
    if (auto* x = dynamic_cast<TLabel*>(c)) return x->Caption();
    if (auto* x = dynamic_cast<TButton*>(c)) return x->Caption();
    if (auto* x = dynamic_cast<TEdit*>(c)) return x->Text();
    if (auto* x = dynamic_cast<TMemo*>(c)) return x->Text();
    if (auto* x = dynamic_cast<TComboBox*>(c)) return x->Text();
    if (auto* x = dynamic_cast<TCheckBox*>(c)) return x->Caption();
    if (auto* x = dynamic_cast<TGroupBox*>(c)) return x->Caption();
    return AnsiString();
}

// Each test gets freshly created forms. The window is not shown here, so whatever the window does
// on its first activation has not run yet.
class MainWindow : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CreateForms();
    }
    // Returns nullptr both for an unknown name and for a component that is not a TControl. The
    // layout test asserts on this before dereferencing.
    TControl* Control(const char* name) { return dynamic_cast<TControl*>(Form1->FindComponent(name)); }
};

TEST_F(MainWindow, EveryControlStandsAsTheLayoutGivesIt)
{
    EXPECT_EQ(Form1->Caption(), AnsiString("Velmora v1.01"));
    // These client sizes are also the minimum that CannotBeMadeSmallerThanItsMinimum checks.
    EXPECT_EQ(Form1->ClientWidth(), 458);
    EXPECT_EQ(Form1->ClientHeight(), 534);
    for (const ControlRow& row : Controls) {
        SCOPED_TRACE(row.name);
        TControl* c = Control(row.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(TextOf(c), A(row.text));
        EXPECT_EQ(c->Enabled(), row.enabled);
        EXPECT_TRUE(c->Visible());
        EXPECT_EQ(c->Left(), row.left);
        EXPECT_EQ(c->Top(), row.top);
        // Rows with a negative width or height are compared with the widget's size hint. For
        // example, Label1's expected width is sizeHint().width().
        const QSize text = c->Widget()->sizeHint();
        EXPECT_EQ(c->Width(), row.width >= 0 ? row.width : text.width());
        EXPECT_EQ(c->Height(), row.height >= 0 ? row.height : text.height());
        EXPECT_EQ(c->Anchors(), row.anchors);
    }
    // Checked after the loop, so every missing or misplaced control is reported before the total
    // count.
    EXPECT_EQ(Form1->ComponentCount(), 40);
}

TEST_F(MainWindow, ListsHoldTheirItemsAndDefaults)
{
    // Both frame-rate lists hold these 11 rates. CFPS1 at index 3 shows "25.000" and CFPS2 at
    // index 0 shows "23.976", which matches the captions in Controls.
    const char* rates[] = {"23.976", "24.000", "24.975", "25.000", "29.970", "30.000",
                           "47.952", "48.000", "50.000", "59.940", "60.000"};
    for (TComboBox* list : {Form1->CFPS1, Form1->CFPS2}) {
        ASSERT_EQ(list->Items()->Count(), 11);
        for (int i = 0; i < 11; ++i) EXPECT_EQ(list->Items()->Strings(i), AnsiString(rates[i]));
    }
    EXPECT_EQ(Form1->CFPS1->ItemIndex(), 3);
    EXPECT_EQ(Form1->CFPS2->ItemIndex(), 0);
    EXPECT_EQ(Form1->CResample->Items()->Count(), 5);
    EXPECT_EQ(Form1->CBitDepth->Items()->Strings(4), AnsiString("64"));
    // Index 2 of CBitRate is the "384" that Controls expects as its text.
    EXPECT_EQ(Form1->CBitRate->ItemIndex(), 2);
    EXPECT_EQ(Form1->FileFormat->Items()->Strings(2), AnsiString("AC3"));
    EXPECT_FALSE(Form1->FrameRate->Checked());
    EXPECT_FALSE(Form1->CheckBox1->Checked());
    EXPECT_TRUE(Form1->CheckBox2->Checked());
    EXPECT_EQ(Form1->FileList->Items()->Count(), 0);
    for (TProgressBar* bar : {Form1->ProgressBar1, Form1->Progress1}) {
        EXPECT_EQ(bar->Position(), 0);
        EXPECT_EQ(bar->Min(), 0);
        EXPECT_EQ(bar->Max(), 100);
    }
    EXPECT_TRUE(Form1->Memo1->Edit()->isReadOnly());
    // Description and pattern alternate, separated by "|". That gives two entries here, and the
    // first one is in force when the dialog opens.
    EXPECT_EQ(Form1->OpenDialog->Filter,
              A("Все поддерживаемые форматы|*.wav; *.w64;  *.mp1;  *.mp2;  *.mp3; *.ac3; *.dts; *.aac; "
                "*.mlp; *.flac; *.mpa; *.dtshd; *.dtsma; *.dtshr; *.ts; *.m2ts; *.mkv; *.vob; *.mpg|"
                "Все файлы|*.*"));
    EXPECT_EQ(Form1->OpenDialog->Options, unsigned(ofHideReadOnly | ofAllowMultiSelect | ofEnableSizing));
}

TEST_F(MainWindow, EventsAreBoundToTheirHandlers)
{
    for (const char* name : {"Button1", "DeleteFile1", "ClearFileList", "Button2", "FrameRate", "CFPS1",
                             "CFPS2", "FileFormat", "CheckBox1", "BStart", "Button4", "BStop", "Label6"})
        EXPECT_TRUE(Control(name)->OnClick) << name;
    // These three lists react only through OnChange, so a choice in them must not also run a click
    // handler.
    for (const char* name : {"CResample", "CBitDepth", "CBitRate"}) {
        EXPECT_TRUE(Control(name)->OnChange) << name;
        EXPECT_FALSE(Control(name)->OnClick) << name;
    }
    EXPECT_TRUE(Form1->Memo1->OnKeyDown);
    EXPECT_TRUE(Form1->OnActivate);
    EXPECT_TRUE(Form1->OnCloseQuery);
}

// The 23 focusable controls in the order Tab visits them. Labels, group boxes and progress bars
// take no focus and are left out.
const char* const TabOrder[] = {"Button1", "FileList", "DeleteFile1", "ClearFileList", "Button2", "CFPS1",
                                 "CFPS2", "FrameRate", "Memo1", "Edit1", "Edit3", "Edit4", "Edit2", "CheckBox1",
                                 "BStop", "FileFormat", "BStart", "Button4", "Memo2", "CheckBox2", "CResample",
                                 "CBitDepth", "CBitRate"};

// Presses Tab on the focused control, as the keyboard does, and names where the focus went.
std::string PressTab(TForm* form)
{
    QWidget* focused = QApplication::focusWidget();
    // Without a focused widget there is nothing to send Tab to.
    if (!focused) return "(nothing)";
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(focused, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(focused, &release);
    // Focus moves while the events are handled, so the new focus widget is read only after the
    // queue is run.
    QApplication::processEvents();
    // Focus can land on an inner widget that has no component of its own. The walk therefore
    // climbs to the nearest ancestor named after a form component, skipping the window itself.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w != form->Window() && form->FindComponent(AnsiString::FromQString(w->objectName())))
            return w->objectName().toStdString();
    return "(outside the controls)";
}

// With every control enabled and shown, Tab visits them all in the layout's order and comes round again.
TEST_F(MainWindow, TabVisitsEveryControlInTheLayoutsOrder)
{
    ShowMainWindow();
    for (const char* name : TabOrder) {
        // Several listed controls start disabled, and one list starts hidden. Enabling and showing
        // all 23 lets every one take focus.
        Control(name)->SetEnabled(true);
        Control(name)->SetVisible(true);
    }
    // GroupBox1 starts disabled and is not in TabOrder. A Qt widget is disabled while its parent
    // is, so it is enabled here too.
    Control("GroupBox1")->SetEnabled(true);
    Control("Button1")->Widget()->setFocus();
    std::vector<std::string> visited;
    // There are 23 presses starting from Button1. The expected list is TabOrder shifted by one
    // with Button1 at the end, so the last press must wrap round.
    for (size_t i = 0; i < std::size(TabOrder); ++i) visited.push_back(PressTab(Form1));
    std::vector<std::string> expected(std::begin(TabOrder) + 1, std::end(TabOrder));
    expected.push_back("Button1");
    EXPECT_EQ(visited, expected);
}

// As the window starts, Tab passes over the disabled and hidden controls.
TEST_F(MainWindow, TabPassesOverDisabledAndHiddenControls)
{
    // At start, eight listed controls are disabled (DeleteFile1, ClearFileList, CFPS1, CFPS2,
    // Edit3, BStop, BStart, Button4), and CBitRate is hidden. That leaves 13 stops besides
    // Button1. Fourteen presses therefore end back on Button1.
    ShowMainWindow();
    Control("Button1")->Widget()->setFocus();
    std::vector<std::string> visited;
    for (int i = 0; i < 14; ++i) visited.push_back(PressTab(Form1));
    EXPECT_EQ(visited, (std::vector<std::string>{"FileList", "Button2", "FrameRate", "Memo1", "Edit1", "Edit4",
                                                 "Edit2", "CheckBox1", "FileFormat", "Memo2", "CheckBox2",
                                                 "CResample", "CBitDepth", "Button1"}));
}

// Growing the client by 100 by 60 moves right-anchored controls 100 to the right and
// bottom-anchored ones 60 down. Controls anchored both left and right widen by 100. Memo1,
// anchored top and bottom, grows 60 taller. GroupBox1 and GroupBox6, anchored left and top only,
// stay as they were.
TEST_F(MainWindow, ResizingKeepsTheEdgesThePlacesName)
{
    ShowMainWindow();
    struct Moved { const char* name; int dLeft, dTop, dWidth, dHeight; };
    // Each row gives the expected change in left, top, width and height.
    const Moved rows[] = {
        {"FileList", 0, 0, 100, 0},   {"Button1", 100, 0, 0, 0},   {"ClearFileList", 100, 0, 0, 0},
        {"GroupBox1", 0, 0, 0, 0},    {"GroupBox6", 0, 0, 0, 0},   {"GroupBox5", 0, 0, 100, 0},
        {"Edit4", 0, 0, 100, 0},      {"Edit2", 0, 0, 100, 0},     {"Memo1", 0, 0, 100, 60},
        {"ProgressBar1", 0, 60, 100, 0}, {"Progress1", 0, 60, 100, 0}, {"Edit1", 0, 60, 100, 0},
        {"Button2", 100, 60, 0, 0},   {"BStart", 0, 60, 0, 0},     {"Button4", 100, 60, 0, 0},
        {"BStop", 100, 60, 0, 0},     {"Label6", 100, 60, 0, 0},   {"Label4", 0, 60, 0, 0},
    };
    std::vector<QRect> before;
    for (const Moved& r : rows) before.push_back(Control(r.name)->Widget()->geometry());
    // The size is 458+100 by 534+60, matching the deltas in the rows.
    Form1->Window()->resize(558, 594);
    Pump();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        QRect now = Control(rows[i].name)->Widget()->geometry();
        EXPECT_EQ(now.left() - before[i].left(), rows[i].dLeft);
        EXPECT_EQ(now.top() - before[i].top(), rows[i].dTop);
        EXPECT_EQ(now.width() - before[i].width(), rows[i].dWidth);
        EXPECT_EQ(now.height() - before[i].height(), rows[i].dHeight);
    }
}

TEST_F(MainWindow, CannotBeMadeSmallerThanItsMinimum)
{
    ShowMainWindow();
    // A size below the minimum is asked for. The client must stay at its starting 458 by 534 in
    // both directions.
    Form1->Window()->resize(300, 300);
    Pump();
    EXPECT_EQ(Form1->ClientWidth(), 458);
    EXPECT_EQ(Form1->ClientHeight(), 534);
}

// One key press for the select-all handler. The scan code is passed along as the native scan code
// of the event.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    bool selectsAll;
};

// Makes gtest name a failing case by its name rather than by its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SelectAllKey : public MainWindow, public testing::WithParamInterface<KeyCase> {};

TEST_P(SelectAllKey, OnlyCtrlWithTheAKeySelectsTheWholePane)
{
    const KeyCase& c = GetParam();
    // Two lines with CRLF breaks, so a select-all has a non-empty whole to cover.
    Form1->Memo1->SetText(A("перший рядок\r\nдругий рядок\r\n"));
    QPlainTextEdit* edit = Form1->Memo1->Edit();
    // Qt's own select-all off: only the window's handler can select now
    edit->setTextInteractionFlags(Qt::NoTextInteraction);
    // Only a press is sent, with the native scan code and zero for the virtual key and native
    // modifiers. The handler must act on the press alone.
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0);
    QApplication::sendEvent(edit, &press);
    // selectedText turns each line break into a paragraph separator, one for one. A full selection
    // therefore has the same size as the plain text.
    const qsizetype whole = edit->toPlainText().size();
    ASSERT_GT(whole, 0);
    EXPECT_EQ(edit->textCursor().selectedText().size(), c.selectsAll ? whole : 0);
}

// The Cyrillic case carries a key code other than Qt::Key_A but the same scan code as the A cases,
// and it must still select all. So the key code alone does not decide. Extra modifiers or another
// key must select nothing.
INSTANTIATE_TEST_SUITE_P(Keys, SelectAllKey, testing::Values(
    KeyCase{"CtrlA", Qt::Key_A, Qt::ControlModifier, 38, true},
    KeyCase{"CtrlWithCyrillicLayout", 0x0424 /* Ф on the A key */, Qt::ControlModifier, 38, true},
    KeyCase{"CtrlShiftA", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, 38, false},
    KeyCase{"AAlone", Qt::Key_A, Qt::NoModifier, 38, false},
    KeyCase{"CtrlAltA", Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, 38, false},
    KeyCase{"CtrlS", Qt::Key_S, Qt::ControlModifier, 39, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindow, CtrlAInAnotherControlLeavesThePaneAlone)
{
    Form1->Memo1->SetText(A("текст"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, 38, 0, 0);
    // The same Ctrl+A as in CtrlA, sent to Edit1 instead of the memo, must leave the memo's
    // selection empty.
    QApplication::sendEvent(Form1->Edit1->Widget(), &press);
    EXPECT_TRUE(Form1->Memo1->Edit()->textCursor().selectedText().isEmpty());
}

TEST_F(MainWindow, OtherMessagesPassThroughTheDispatch)
{
    Form1->Memo1->SetText(A("рядок\r\n"));
    // The message goes through the form's dispatch. The test expects 0 back and the file list
    // still empty.
    EXPECT_EQ(SendMessageA(Form1->Handle(), 0x0010 /* close */, 0, 0), 0);
    EXPECT_EQ(Form1->FileList->Items()->Count(), 0);
}

}  // namespace
