// The converter's output for the pane, and its progress for the bars.
#include "Unit1.h"
#include "Unit2.h"

AnsiString TranslateOutput(AnsiString Chunk)
{
    TranslatedText translated = TranslateText(std::move(Chunk));
    for (int number : translated.Progress) {
        TThread::Synchronize([number] {
            Form1->ProgressBar1->SetPosition(number);
            int position = Form1->ProgressBar1->Position();
            Form1->Progress1->SetPosition(position + 100 * CurrentFile);
        });
    }
    return translated.Text;
}
