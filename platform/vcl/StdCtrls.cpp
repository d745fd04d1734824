/*
 * Wraps existing Qt widgets as the library's standard controls. Each constructor takes a widget
 * and adjusts it, then routes the widget's signals or events to the control's events through Fire.
 * Every text crosses between 8-bit AnsiString and Qt text in the getters and setters. TMemo keeps
 * its own 8-bit copy of its text and pushes only what changes into the widget. TMemoStrings
 * rebuilds its lines from that copy on every call. List and drop-down items store their exact
 * bytes under Qt::UserRole, so Strings can return what Insert was given.
 */
#include "StdCtrls.h"

#include "CodePage.h"
#include "Keyboard.h"
#include "MemoBlocks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QPainter>
#include <qdrawutil.h>
#include <QValidator>
#include <QMouseEvent>
#include <QKeyEvent>

namespace {
// A label has no click of its own in Qt: a press and release over it is one.
class LabelClicks : public QObject {
public:
    explicit LabelClicks(std::function<void()> click) : QObject(nullptr), click_(std::move(click)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::MouseButtonRelease && w->isEnabled()) {
            auto* m = static_cast<QMouseEvent*>(e);
            // Only a left-button release whose point lies inside the enabled label's rectangle
            // fires, so a release after dragging off the label fires nothing.
            if (m->button() == Qt::LeftButton && w->rect().contains(m->position().toPoint())) click_();
        }
        // Returning false lets the label still receive every event it filters.
        return false;
    }
private:
    std::function<void()> click_;
};
}  // namespace

TLabel::TLabel(TComponent* Owner, QLabel* label) : TControl(Owner, label), label_(label)
{
    label->setTextFormat(Qt::PlainText);  // a caption is text, never markup
    auto* filter = new LabelClicks([this] { Fire(OnClick); });
    // The filter is built without a parent; parenting it to the label destroys it together with
    // the label.
    filter->setParent(label);
    label->installEventFilter(filter);
}
AnsiString TLabel::Caption() const { return AnsiString::FromQString(label_->text()); }
void TLabel::SetCaption(const AnsiString& caption) { label_->setText(caption.ToQString()); }

TButton::TButton(TComponent* Owner, QPushButton* button) : TControl(Owner, button), button_(button)
{
    button->setAutoDefault(true);  // Enter presses the focused button, as Space does
    // Using the button as the context object drops the connection when the button is destroyed.
    QObject::connect(button, &QPushButton::clicked, button, [this] { Fire(OnClick); });
}
AnsiString TButton::Caption() const { return AnsiString::FromQString(button_->text()); }
void TButton::SetCaption(const AnsiString& caption) { button_->setText(caption.ToQString()); }
// A disabled button ignores the call; click() emits clicked, which reaches OnClick through the
// constructor's connection.
void TButton::Click() { if (Enabled()) button_->click(); }

namespace {
// An 8-bit edit line takes only the characters code page 1251 holds, typed or
// pasted, so that what it shows is what its text gives.
class CodePageValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        bool lossy = false;
        // The whole text is tried at once first, so the common case costs a single conversion.
        win::QStringToAnsi(input, &lossy);
        // The result is never Invalid: a paste keeps its mappable characters instead of being
        // refused whole.
        if (!lossy) return Acceptable;
        QString kept;
        int keptPos = pos;
        for (qsizetype i = 0; i < input.size();) {
            // A surrogate pair is tried as one character; a high surrogate at the very end is
            // tried alone.
            qsizetype n = (input[i].isHighSurrogate() && i + 1 < input.size()) ? 2 : 1;
            QString character = input.mid(i, n);
            win::QStringToAnsi(character, &lossy);
            if (!lossy) kept += character;
            else if (i < pos) keptPos -= int(n);
            i += n;
        }
        input = kept;
        pos = keptPos;
        return Acceptable;
    }
};
}  // namespace

TEdit::TEdit(TComponent* Owner, QLineEdit* edit) : TControl(Owner, edit), edit_(edit)
{
    // The validator is parented to the edit and is destroyed with it.
    edit->setValidator(new CodePageValidator(edit));
    // textEdited comes only from the user, so SetText raises no OnChange.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { Fire(OnChange); });
}
AnsiString TEdit::Text() const { return AnsiString::FromQString(edit_->text()); }
void TEdit::SetText(const AnsiString& text) { edit_->setText(text.ToQString()); }

namespace {
class MemoKeys : public QObject {
public:
    explicit MemoKeys(TMemo* memo) : QObject(nullptr), memo_(memo) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Only key presses are looked at, and only while a handler is set; everything else reaches
        // the pane untouched.
        if (e->type() != QEvent::KeyPress || !memo_->OnKeyDown) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        unsigned short key = VirtualKeyOf(*k);
        // Only Shift, Ctrl and Alt are mapped into the shift state; other modifiers are ignored.
        TShiftState shift = 0;
        if (k->modifiers() & Qt::ShiftModifier) shift |= ssShift;
        if (k->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
        if (k->modifiers() & Qt::AltModifier) shift |= ssAlt;
        CallEventHandler([&] { memo_->OnKeyDown(memo_, key, shift); });
        return key == 0;  // a handler that clears the key keeps it from the pane
    }
private:
    TMemo* memo_;
};
}  // namespace

TMemo::TMemo(TComponent* Owner, QPlainTextEdit* edit)
    : TControl(Owner, edit), edit_(edit), lines_(this)
{
    auto* keys = new MemoKeys(this);
    keys->setParent(edit);
    // The key filter is parented to the edit and goes with it.
    edit->installEventFilter(keys);
    // Tab moves the focus until SetWantTabs(true) is called.
    SetWantTabs(false);
    // A read-only memo keeps its caret: the keys move it through the text
    // (Ctrl+Home, Ctrl+End, the arrows), they only cannot change the text.
    if (edit->isReadOnly())
        edit->setTextInteractionFlags(edit->textInteractionFlags() | Qt::TextSelectableByKeyboard);
    // Text the widget already holds is fed through SetText, so text_ and the block marks match it.
    // An empty document leaves text_ empty.
    if (!edit->document()->isEmpty()) SetText(AnsiString::FromQString(edit->toPlainText()));
}

bool TMemo::WantTabs() const { return !edit_->tabChangesFocus(); }
void TMemo::SetWantTabs(bool want) { edit_->setTabChangesFocus(!want); }

void TMemo::SetText(const AnsiString& text)
{
    text_ = text;
    // The shown text starts a fresh first block, so the column count restarts at 0.
    column_ = 0;
    const ShownText shown = ShowText(text_.view(), false, column_);
    edit_->setPlainText(shown.text);
    // Marking starts at block 0 because the whole document was just replaced.
    MarkBlocks(edit_->document(), 0, false, shown.continued);
}

void TMemo::AppendText(const AnsiString& text)
{
    // Appending nothing returns early and leaves the view and column as they are.
    if (text.IsEmpty()) return;
    // AnsiString indexes from 1, so [Length()] is the last byte. This is read before text_ grows,
    // so it describes the end of the old text.
    bool afterCR = !text_.IsEmpty() && text_[text_.Length()] == '\r';
    text_ += text;
    // Only the appended part is converted, continuing from column_, which keeps an append's cost
    // to its own length.
    const ShownText shown = ShowText(text.view(), afterCR, column_);
    QScrollBar* bar = edit_->verticalScrollBar();
    int scroll = bar->value();
    QTextCursor cursor(edit_->document());
    cursor.movePosition(QTextCursor::End);
    const QTextBlock last = cursor.block();
    // The last block's number and continuation state are taken before the insert, since the
    // inserted text extends that block.
    const int lastNumber = last.blockNumber();
    const bool lastContinues = ContinuesLine(last);
    cursor.insertText(shown.text);
    MarkBlocks(edit_->document(), lastNumber, lastContinues, shown.continued);
    bar->setValue(scroll);  // only an explicit scroll moves the view
}

void TMemo::SelectAll() { edit_->selectAll(); }

int TMemoStrings::Count() const
{
    // Each call splits the memo's whole text into a fresh list, so its cost grows with the text's
    // length. Range checks are left to TStringList.
    TStringList lines;
    lines.SetText(memo_->Text());
    return lines.Count();
}
AnsiString TMemoStrings::Strings(int index) const
{
    TStringList lines;
    lines.SetText(memo_->Text());
    return lines.Strings(index);
}
void TMemoStrings::Insert(int index, const AnsiString& s)
{
    TStringList lines;
    lines.SetText(memo_->Text());
    lines.Insert(index, s);
    // The edited list is joined again and replaces the whole memo text.
    memo_->SetText(lines.Text());
}
void TMemoStrings::Delete(int index)
{
    TStringList lines;
    lines.SetText(memo_->Text());
    lines.Delete(index);
    memo_->SetText(lines.Text());
}
void TMemoStrings::Clear() { memo_->SetText(AnsiString()); }
AnsiString TMemoStrings::Text() const { return memo_->Text(); }
void TMemoStrings::SetText(const AnsiString& text) { memo_->SetText(text); }

namespace {
// The length is taken from Length(), so any embedded zero bytes are kept.
QByteArray Bytes(const AnsiString& s) { return QByteArray(s.c_str(), s.Length()); }
AnsiString FromBytes(const QVariant& v) { return AnsiString(v.toByteArray().toStdString()); }
}  // namespace

template <> int TItemStrings<QListWidget>::Count() const { return widget_->count(); }
template <> AnsiString TItemStrings<QListWidget>::Strings(int index) const
{
    QListWidgetItem* item = widget_->item(index);
    // An index with no item gives an empty string.
    return item ? FromBytes(item->data(Qt::UserRole)) : AnsiString();
}
template <> void TItemStrings<QListWidget>::Insert(int index, const AnsiString& s)
{
    auto* item = new QListWidgetItem(s.ToQString());
    // The widget shows the Qt text, while the exact bytes stay under Qt::UserRole for Strings.
    item->setData(Qt::UserRole, Bytes(s));
    widget_->insertItem(index, item);
}
template <> void TItemStrings<QListWidget>::Delete(int index)
{
    QListWidgetItem* item = widget_->item(index);
    // Whether the item was selected has to be read before takeItem removes it.
    bool wasSelected = item && item->isSelected();
    delete widget_->takeItem(index);
    // Qt selects the next entry; the list box leaves none selected
    if (wasSelected) {
        widget_->setCurrentRow(-1);
        widget_->clearSelection();
    }
}
template <> void TItemStrings<QListWidget>::Clear() { widget_->clear(); }

template <> int TItemStrings<QComboBox>::Count() const { return widget_->count(); }
template <> AnsiString TItemStrings<QComboBox>::Strings(int index) const
{
    // items the layout made carry Qt text only
    QVariant bytes = widget_->itemData(index, Qt::UserRole);
    // A missing UserRole entry shows an item added by other means; its text is converted back from
    // Qt text.
    return bytes.isValid() ? FromBytes(bytes) : AnsiString::FromQString(widget_->itemText(index));
}
template <> void TItemStrings<QComboBox>::Insert(int index, const AnsiString& s)
{
    // The third argument is stored under Qt::UserRole, where Strings looks for it.
    widget_->insertItem(index, s.ToQString(), Bytes(s));
}
template <> void TItemStrings<QComboBox>::Delete(int index) { widget_->removeItem(index); }
template <> void TItemStrings<QComboBox>::Clear() { widget_->clear(); }

TListBox::TListBox(TComponent* Owner, QListWidget* list)
    : TControl(Owner, list), list_(list), items_(list) {}
// A current row counts only while its item is selected. After Delete clears a selected entry, the
// result is -1.
int TListBox::ItemIndex() const { return list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1; }
void TListBox::SetItemIndex(int index)
{
    list_->setCurrentRow(index);
    // A negative index also clears the selection, so ItemIndex then reports -1.
    if (index < 0) list_->clearSelection();
}

TComboBox::TComboBox(TComponent* Owner, QComboBox* combo)
    : TControl(Owner, combo), combo_(combo), items_(combo)
{
    // activated comes only from a user's choice, or from Choose, so SetItemIndex raises neither
    // event. OnClick always precedes OnChange.
    QObject::connect(combo, &QComboBox::activated, combo, [this] {
        Fire(OnClick);
        Fire(OnChange);
    });
}
int TComboBox::ItemIndex() const { return combo_->currentIndex(); }
void TComboBox::SetItemIndex(int index) { combo_->setCurrentIndex(index); }
AnsiString TComboBox::Text() const { return AnsiString::FromQString(combo_->currentText()); }
void TComboBox::Choose(int index)
{
    combo_->setCurrentIndex(index);
    // Emitting activated by hand runs the same connection a user's choice would, raising OnClick
    // and then OnChange once each.
    emit combo_->activated(index);
}

TCheckBox::TCheckBox(TComponent* Owner, QCheckBox* box) : TControl(Owner, box), box_(box)
{
    box->setAutoFillBackground(true);  // it covers what lies under its rectangle, a frame's edge too
    // toggled fires only when the state changes, so setting the same state again raises nothing.
    QObject::connect(box, &QCheckBox::toggled, box, [this] { Fire(OnClick); });
}
bool TCheckBox::Checked() const { return box_->isChecked(); }
void TCheckBox::SetChecked(bool checked) { box_->setChecked(checked); }
AnsiString TCheckBox::Caption() const { return AnsiString::FromQString(box_->text()); }

namespace {
// A group box as the library draws it: an etched frame whose top line runs
// through the middle of the caption's line, and the caption on that line, 8
// pixels in, on the box's own background. The frame keeps to the box's
// edges, so the controls placed in it stand inside it.
class GroupBoxLook : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Other events go on to the group box untouched.
        if (e->type() != QEvent::Paint) return false;
        auto* box = static_cast<QGroupBox*>(o);
        QPainter painter(box);
        const QFontMetrics metrics(box->font());
        // Example: a font 16 pixels high gives top 7, so the frame's top line runs through the
        // caption's middle.
        const int top = metrics.height() / 2 - 1;
        // A sunken shade rectangle with line width 1 and mid-line width 0 draws the etched edge.
        qDrawShadeRect(&painter, QRect(0, top, box->width(), box->height() - top), box->palette(), true, 1, 0);
        if (!box->title().isEmpty()) {
            QRect caption(8, 0, metrics.horizontalAdvance(box->title()), metrics.height());
            // Filling the caption's rectangle first wipes out the frame line under the text.
            painter.fillRect(caption, box->palette().brush(QPalette::Window));
            box->style()->drawItemText(&painter, caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                       box->palette(), box->isEnabled(), box->title(), QPalette::WindowText);
        }
        // Returning true keeps QGroupBox's own painting from running over this drawing.
        return true;
    }
};
}  // namespace

TGroupBox::TGroupBox(TComponent* Owner, QGroupBox* box) : TControl(Owner, box), box_(box)
{
    // The filter is created with the box as its parent and is destroyed with it.
    box->installEventFilter(new GroupBoxLook(box));
}
AnsiString TGroupBox::Caption() const { return AnsiString::FromQString(box_->title()); }
