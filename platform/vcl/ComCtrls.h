// The progress bar.
#pragma once
#include "Controls.h"

class QProgressBar;

// Keeps a position that is set within its range: above the maximum it becomes
// the maximum, below the minimum the minimum.
class TProgressBar : public TControl {
public:
    TProgressBar(TComponent* Owner, QProgressBar* bar);
    int Position() const;
    void SetPosition(int position);
    int Min() const;
    int Max() const;
    void SetMax(int max);
private:
    QProgressBar* bar_;
};
