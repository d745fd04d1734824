// The about window.
#pragma once
#include "Forms.h"
#include "StdCtrls.h"

// The about window: six labels. Label2's click opens the forum page in the shell's default
// handler.
class TForm3 : public TForm {
public:  // published
    TLabel* Label4;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label5;
    TLabel* Label6;
    void Label2Click(TObject* Sender);

public:
    explicit TForm3(TComponent* Owner);
    // Empties Form3.
    ~TForm3() override;
};

extern TForm3* Form3;
