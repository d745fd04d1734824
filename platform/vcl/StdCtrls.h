// The standard controls: labels, buttons, edit lines, memos, list boxes,
// drop-down lists, check boxes and group boxes.
#pragma once
#include "Controls.h"

class QLabel;
class QPushButton;
class QLineEdit;
class QPlainTextEdit;
class QListWidget;
class QComboBox;
class QCheckBox;
class QGroupBox;

class TLabel : public TControl {
public:
    TLabel(TComponent* Owner, QLabel* label);
    AnsiString Caption() const;
    void SetCaption(const AnsiString& caption);
private:
    QLabel* label_;
};

class TButton : public TControl {
public:
    TButton(TComponent* Owner, QPushButton* button);
    AnsiString Caption() const;
    void SetCaption(const AnsiString& caption);
    void Click();
private:
    QPushButton* button_;
};

class TEdit : public TControl {
public:
    TEdit(TComponent* Owner, QLineEdit* edit);
    AnsiString Text() const;
    void SetText(const AnsiString& text);
private:
    QLineEdit* edit_;
};

class TMemo;

// A memo's lines, backed by the memo's text.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TMemo* memo) : memo_(memo) {}
    int Count() const override;
    AnsiString Strings(int index) const override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;
    // The memo's whole text, as it stands.
    AnsiString Text() const override;
    void SetText(const AnsiString& text) override;
private:
    TMemo* memo_;
};

// A multi-line edit. It keeps its 8-bit text itself, so that appending to it
// costs the length of what is appended, not of what it holds; a long line is
// shown across blocks of bounded length (MemoBlocks.h) for the same reason.
class TMemo : public TControl {
public:
    TMemo(TComponent* Owner, QPlainTextEdit* edit);
    TStrings* Lines() { return &lines_; }
    const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& text);
    // Same result as SetText(Text() + text).
    void AppendText(const AnsiString& text);
    void SelectAll();
    void Clear() { SetText(AnsiString()); }
    // Tab moves the focus on unless the memo is asked to keep it as a character.
    bool WantTabs() const;
    void SetWantTabs(bool want);
    QPlainTextEdit* Edit() const { return edit_; }
private:
    QPlainTextEdit* edit_;
    AnsiString text_;
    int column_ = 0;  // characters in the last block shown
    TMemoStrings lines_;
};

// The items of a list box or a drop-down list. Each keeps its 8-bit text,
// which Qt text cannot always give back.
template <class Widget>
class TItemStrings : public TStrings {
public:
    explicit TItemStrings(Widget* widget) : widget_(widget) {}
    int Count() const override;
    AnsiString Strings(int index) const override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;
private:
    Widget* widget_;
};
// Defined for the two widgets, in StdCtrls.cpp.
#define VCL_ITEM_STRINGS_OF(W)                                               \
    template <> int TItemStrings<W>::Count() const;                           \
    template <> AnsiString TItemStrings<W>::Strings(int index) const;         \
    template <> void TItemStrings<W>::Insert(int index, const AnsiString& s); \
    template <> void TItemStrings<W>::Delete(int index);                      \
    template <> void TItemStrings<W>::Clear();
VCL_ITEM_STRINGS_OF(QListWidget)
VCL_ITEM_STRINGS_OF(QComboBox)
#undef VCL_ITEM_STRINGS_OF

class TListBox : public TControl {
public:
    TListBox(TComponent* Owner, QListWidget* list);
    TStrings* Items() { return &items_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
private:
    QListWidget* list_;
    TItemStrings<QListWidget> items_;
};

// A drop-down list: the user picks one of its items and cannot type. A
// choice by the user raises OnClick and OnChange, once each.
class TComboBox : public TControl {
public:
    TComboBox(TComponent* Owner, QComboBox* combo);
    TStrings* Items() { return &items_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    AnsiString Text() const;
    // What a user's choice of an item does.
    void Choose(int index);
private:
    QComboBox* combo_;
    TItemStrings<QComboBox> items_;
};

// Toggling it, by the user or by setting Checked, raises OnClick.
class TCheckBox : public TControl {
public:
    TCheckBox(TComponent* Owner, QCheckBox* box);
    bool Checked() const;
    void SetChecked(bool checked);
    AnsiString Caption() const;
private:
    QCheckBox* box_;
};

class TGroupBox : public TControl {
public:
    TGroupBox(TComponent* Owner, QGroupBox* box);
    AnsiString Caption() const;
private:
    QGroupBox* box_;
};
