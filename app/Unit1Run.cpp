// Start, skip, cancel and the close question.
#include "Unit1.h"

#include "Unit2.h"
#include "windows.h"

Eac3to* Worker = nullptr;

void TForm1::BStartClick(TObject*)
{
    // A press before the worker has locked the window, or after it has given
    // the window back but before its run log is written, starts nothing.
    if (Worker && !Worker->Finished()) return;
    Memo1->Clear();
    Progress1->SetPosition(0);
    ProgressBar1->SetPosition(0);
    Eac3to* previous = Worker;
    Worker = NewThread<Eac3to>(false);
    Worker->SetPriority(tpIdle);
    delete previous;  // its run has ended: nothing points to it any more
}

void TForm1::BStopClick(TObject*)
{
    Worker->RequestCancel();
    ProgressBar1->SetPosition(100);
    Progress1->SetPosition(Progress1->Max());
}

void TForm1::Button4Click(TObject*)
{
    Worker->RequestSkip();
    ProgressBar1->SetPosition(100);
}

void TForm1::FormCloseQuery(TObject*, bool& CanClose)
{
    if (!Worker || !Worker->Running) return;
    int answer = MessageBoxA(Form1->Handle(),
                             "Процес Кодування не завершено, ви дійсно хочете його відмінити і вийти з программи?",
                             "Увага!", MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) {
        CanClose = false;
        return;
    }
    Worker->KillConverter();
    Worker->Terminate();
    Sleep(100);
    CanClose = true;
}
