// The main window: the job's controls, and the handlers that fill them.
#pragma once
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"

class TForm1 : public TForm {
public:  // published: the layout's controls and the handlers it binds
    TLabel* Label1;
    TListBox* FileList;
    TButton* Button1;
    TButton* DeleteFile1;
    TButton* ClearFileList;
    TOpenDialog* OpenDialog;
    TGroupBox* GroupBox1;
    TCheckBox* FrameRate;
    TLabel* Label2;
    TComboBox* CFPS1;
    TLabel* Label3;
    TComboBox* CFPS2;
    TLabel* Label9;
    TComboBox* CResample;
    TLabel* Label10;
    TComboBox* CBitDepth;
    TLabel* Label11;
    TComboBox* CBitRate;
    TGroupBox* GroupBox6;
    TComboBox* FileFormat;
    TGroupBox* GroupBox5;
    TEdit* Edit3;
    TLabel* Label8;
    TEdit* Edit4;
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;
    TLabel* Label7;
    TEdit* Edit2;
    TLabel* Label5;
    TMemo* Memo1;
    TProgressBar* ProgressBar1;
    TProgressBar* Progress1;
    TLabel* Label4;
    TEdit* Edit1;
    TButton* Button2;
    TButton* BStart;
    TButton* Button4;
    TButton* BStop;
    TLabel* Label6;
    TMemo* Memo2;

    void Button1Click(TObject* Sender);
    void DeleteFile1Click(TObject* Sender);
    void ClearFileListClick(TObject* Sender);
    void Button2Click(TObject* Sender);
    void FrameRateClick(TObject* Sender);
    void RadioButton1Click(TObject* Sender);
    void FormActivate(TObject* Sender);
    void CreateCommandLine();
    void BStartClick(TObject* Sender);
    void BStopClick(TObject* Sender);
    void Button4Click(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void Label6Click(TObject* Sender);
    void Memo1KeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);

public:
    explicit TForm1(TComponent* Owner);
    // Empties Form1: nothing reaches a destroyed window through it.
    ~TForm1() override;
    void Dispatch(void* Message) override;
    virtual void WMDropFiles(TMessage& Message);
};

extern TForm1* Form1;

class Eac3to;
// The latest worker; a new run replaces it.
extern Eac3to* Worker;
