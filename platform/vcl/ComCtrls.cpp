/*
 * Wraps a Qt progress bar, clamping each position it sets into the bar's range and clamping again
 * after the maximum changes.
 */
#include "ComCtrls.h"

#include <QProgressBar>
#include <algorithm>

TProgressBar::TProgressBar(TComponent* Owner, QProgressBar* bar) : TControl(Owner, bar), bar_(bar) {}
int TProgressBar::Position() const { return bar_->value(); }
void TProgressBar::SetPosition(int position)
{
    // Raising the upper bound to the minimum keeps std::clamp's range valid when the maximum lies
    // below the minimum.
    bar_->setValue(std::clamp(position, bar_->minimum(), std::max(bar_->minimum(), bar_->maximum())));
}
int TProgressBar::Min() const { return bar_->minimum(); }
int TProgressBar::Max() const { return bar_->maximum(); }
void TProgressBar::SetMax(int max)
{
    bar_->setMaximum(max);
    SetPosition(bar_->value());
}
