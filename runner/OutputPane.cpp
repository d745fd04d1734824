// The output pane's three ways of writing.
#include "Unit2.h"

#include "windows.h"

void AddLine(TMemo* memo, const AnsiString& line)
{
    const AnsiString& text = memo->Text();
    // AnsiString indexes from 1: these are the last two characters.
    bool atLineStart = text.IsEmpty() ||
                       (text.Length() >= 2 && text[text.Length() - 1] == '\r' && text[text.Length()] == '\n');
    // Otherwise a CRLF first closes the unfinished line, and none follows.
    memo->AppendText(atLineStart ? line + "\r\n" : "\r\n" + line);
}

void AppendText(TMemo* memo, const AnsiString& text)
{
    memo->AppendText(text);
}

void ScrollToEnd(TMemo* memo)
{
    SendMessageA(memo->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
}
