#include "MemoWidget.h"

#include "MemoBlocks.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <vector>

QMimeData* MemoWidget::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    // The separator before a block stands one position before it.
    std::vector<qsizetype> breaks;
    for (QTextBlock block = document()->findBlock(start).next(); block.isValid() && block.position() <= end;
         block = block.next())
        if (ContinuesLine(block)) breaks.push_back(block.position() - 1 - start);
    if (breaks.empty()) return QPlainTextEdit::createMimeDataFromSelection();

    // Qt's plain text of a selection has one character for each position in it.
    const QString shown = cursor.selection().toPlainText();
    QString text;
    text.reserve(shown.size());
    qsizetype from = 0;
    for (qsizetype at : breaks) {
        text += QStringView(shown).mid(from, at - from);
        from = at + 1;
    }
    text += QStringView(shown).mid(from);
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}
