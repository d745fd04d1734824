// The widget of a memo: what is copied or dragged from it gives a line that
// is shown across several blocks back as the one line it is.
#pragma once
#include <QPlainTextEdit>

class MemoWidget : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override;
};
