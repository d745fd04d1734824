/*
 * Builds the main window from the layout stored as TFORM1, then turns on file drops and double
 * buffering. Dispatch takes WM_DROPFILES for WMDropFiles and passes every other message to the
 * base form. Form1 is the global pointer to this window, and the destructor clears it only while
 * it still points here.
 */
#include "Unit1.h"

#include "Unit3.h"
#include "windows.h"

// Handed by address to Application->CreateForm; null until then.
TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner)
{
    // Each string must match a name in the TFORM1 layout. Field ties a layout control to a member
    // pointer, and Method ties a handler name the layout uses to a member function. Every control
    // below is used straight after this call, so ReadLayout must come first in the constructor.
    ReadLayout("TFORM1", TPublished<TForm1>(this)
                             .Field("Label1", &TForm1::Label1)
                             .Field("FileList", &TForm1::FileList)
                             .Field("Button1", &TForm1::Button1)
                             .Field("DeleteFile1", &TForm1::DeleteFile1)
                             .Field("ClearFileList", &TForm1::ClearFileList)
                             .Field("OpenDialog", &TForm1::OpenDialog)
                             .Field("GroupBox1", &TForm1::GroupBox1)
                             .Field("FrameRate", &TForm1::FrameRate)
                             .Field("Label2", &TForm1::Label2)
                             .Field("CFPS1", &TForm1::CFPS1)
                             .Field("Label3", &TForm1::Label3)
                             .Field("CFPS2", &TForm1::CFPS2)
                             .Field("Label9", &TForm1::Label9)
                             .Field("CResample", &TForm1::CResample)
                             .Field("Label10", &TForm1::Label10)
                             .Field("CBitDepth", &TForm1::CBitDepth)
                             .Field("Label11", &TForm1::Label11)
                             .Field("CBitRate", &TForm1::CBitRate)
                             .Field("GroupBox6", &TForm1::GroupBox6)
                             .Field("FileFormat", &TForm1::FileFormat)
                             .Field("GroupBox5", &TForm1::GroupBox5)
                             .Field("Edit3", &TForm1::Edit3)
                             .Field("Label8", &TForm1::Label8)
                             .Field("Edit4", &TForm1::Edit4)
                             .Field("CheckBox1", &TForm1::CheckBox1)
                             .Field("CheckBox2", &TForm1::CheckBox2)
                             .Field("Label7", &TForm1::Label7)
                             .Field("Edit2", &TForm1::Edit2)
                             .Field("Label5", &TForm1::Label5)
                             .Field("Memo1", &TForm1::Memo1)
                             .Field("ProgressBar1", &TForm1::ProgressBar1)
                             .Field("Progress1", &TForm1::Progress1)
                             .Field("Label4", &TForm1::Label4)
                             .Field("Edit1", &TForm1::Edit1)
                             .Field("Button2", &TForm1::Button2)
                             .Field("BStart", &TForm1::BStart)
                             .Field("Button4", &TForm1::Button4)
                             .Field("BStop", &TForm1::BStop)
                             .Field("Label6", &TForm1::Label6)
                             .Field("Memo2", &TForm1::Memo2)
                             .Method("Button1Click", &TForm1::Button1Click)
                             .Method("DeleteFile1Click", &TForm1::DeleteFile1Click)
                             .Method("ClearFileListClick", &TForm1::ClearFileListClick)
                             .Method("Button2Click", &TForm1::Button2Click)
                             .Method("FrameRateClick", &TForm1::FrameRateClick)
                             .Method("RadioButton1Click", &TForm1::RadioButton1Click)
                             .Method("FormActivate", &TForm1::FormActivate)
                             .Method("BStartClick", &TForm1::BStartClick)
                             .Method("BStopClick", &TForm1::BStopClick)
                             .Method("Button4Click", &TForm1::Button4Click)
                             .Method("FormCloseQuery", &TForm1::FormCloseQuery)
                             .Method("Label6Click", &TForm1::Label6Click)
                             .Method("Memo1KeyDown", &TForm1::Memo1KeyDown)
                             .Binding());
    // Without this the window never receives WM_DROPFILES, so Dispatch never routes anything to
    // WMDropFiles.
    DragAcceptFiles(Handle(), TRUE);
    // The form and the controls that repaint often are double buffered to cut flicker when they
    // redraw.
    SetDoubleBuffered(true);
    ProgressBar1->SetDoubleBuffered(true);
    Progress1->SetDoubleBuffered(true);
    Memo1->SetDoubleBuffered(true);
    GroupBox5->SetDoubleBuffered(true);
    Edit2->SetDoubleBuffered(true);
    Edit4->SetDoubleBuffered(true);
    Edit1->SetDoubleBuffered(true);
    GroupBox6->SetDoubleBuffered(true);
    BStart->SetDoubleBuffered(true);
}

TForm1::~TForm1()
{
    // The check comes first so that destroying some other TForm1 instance cannot clear the pointer
    // to the live window.
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::Dispatch(void* Message)
{
    // In this framework's convention the untyped message is a TMessage, and Msg picks the route.
    auto* m = static_cast<TMessage*>(Message);
    if (m->Msg == WM_DROPFILES) {
        // The message is handled here and not passed on, so the base form never sees the drop.
        WMDropFiles(*m);
        return;
    }
    TForm::Dispatch(Message);
}

void TForm1::Memo1KeyDown(TObject*, unsigned short& Key, TShiftState Shift)
{
    // Shift must equal ssCtrl exactly, so Ctrl+Shift+A or Ctrl+Alt+A does not select all.
    if (Key == VK_A && Shift == ssCtrl) Memo1->SelectAll();
}

void TForm1::Label6Click(TObject*)
{
    // Modal, so the main window stays blocked until the about window closes. Form3 must exist by
    // now; WinMain creates it right after Form1.
    Form3->ShowModal();
}
