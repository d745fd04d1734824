// Keys on the controls, as the class library's controls take them.
#include "StdCtrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// Sends the press and then the release straight to the widget, so both are handled before the call
// returns. The text goes with them as a real keystroke would carry it.
void Key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &release);
}

TEST(vclButton, EnterAndSpacePressTheFocusedButton)
{
    QWidget window;  // a window, not a dialog
    auto* widget = new QPushButton("Go", &window);
    // Wraps the existing Qt button without an owner. The click handler set next receives the
    // clicks.
    TButton button(nullptr, widget);
    int clicks = 0;
    button.OnClick = [&](TObject*) { ++clicks; };
    window.show();
    widget->setFocus();
    const struct { const char* name; int key; QString text; } keys[] = {
        {"Return", Qt::Key_Return, "\r"}, {"Enter", Qt::Key_Enter, "\r"}, {"Space", Qt::Key_Space, " "}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        // Reset for each key, so each must give exactly one click; a click fired on both press and
        // release would count two.
        clicks = 0;
        // The keypad's Enter is sent with the keypad modifier, as the real key carries it.
        Key(widget, k.key, k.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier, k.text);
        EXPECT_EQ(clicks, 1);
    }
}

TEST(vclMemo, CtrlHomeAndCtrlEndMoveThroughAReadOnlyPane)
{
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    // The memo is built around the existing edit, so the text set through it is what the edit
    // shows.
    TMemo memo(nullptr, &edit);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
    memo.SetText(AnsiString(text));
    edit.resize(200, 100);
    edit.show();
    edit.setFocus();
    QScrollBar* bar = edit.verticalScrollBar();
    // Guards against a view large enough to need no scrolling, which would make the scroll checks
    // below pass for nothing.
    ASSERT_GT(bar->maximum(), 0);

    Key(&edit, Qt::Key_End, Qt::ControlModifier);
    // characterCount includes the document's final paragraph separator, so the last cursor
    // position is the count minus one.
    EXPECT_EQ(edit.textCursor().position(), edit.document()->characterCount() - 1);
    EXPECT_TRUE(edit.viewport()->rect().contains(edit.cursorRect())) << "the end is not in view";
    Key(&edit, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(edit.textCursor().position(), 0);
    // Reading back gives the CRLF text as it was set, so neither key edited the read-only pane.
    EXPECT_EQ(memo.Text().str(), text);  // the keys change nothing
}

}  // namespace
