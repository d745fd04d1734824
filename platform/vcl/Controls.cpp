/*
 * Binds a component to one Qt widget through a guarded pointer, so reads give defaults and writes
 * do nothing once the widget is gone. SetAnchors records the control's distances to its parent's
 * edges. An event filter on the parent then reapplies those distances through KeepAnchors on every
 * resize. Event handlers run through CallEventHandler, which sends escaping exceptions to the
 * application's error display.
 */
#include "Controls.h"

#include "Forms.h"
#include "SysUtils.h"

#include <QEvent>

class TControl::AnchorFilter : public QObject {
public:
    explicit AnchorFilter(TControl* control) : control_(control) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false lets the parent handle its own resize as usual.
        if (event->type() == QEvent::Resize) control_->KeepAnchors();
        return false;
    }

private:
    TControl* control_;
};

TControl::TControl(TComponent* Owner, QWidget* widget) : TComponent(Owner), widget_(widget)
{
    if (widget) SetName(AnsiString::FromQString(widget->objectName()));
}

TControl::~TControl()
{
    // The filter sits on the parent, so it is removed there while both widgets still exist.
    if (anchorFilter_ && widget_ && widget_->parentWidget())
        widget_->parentWidget()->removeEventFilter(anchorFilter_);
    delete anchorFilter_;
}

bool TControl::Enabled() const { return widget_ && widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { if (widget_) widget_->setEnabled(enabled); }
// Visible as the control's own setting, whether or not its window is shown.
bool TControl::Visible() const { return widget_ && !widget_->isHidden(); }
void TControl::SetVisible(bool visible) { if (widget_) widget_->setVisible(visible); }
int TControl::Left() const { return widget_ ? widget_->x() : 0; }
int TControl::Top() const { return widget_ ? widget_->y() : 0; }
int TControl::Width() const { return widget_ ? widget_->width() : 0; }
int TControl::Height() const { return widget_ ? widget_->height() : 0; }

void TControl::SetAnchors(TAnchors anchors)
{
    anchors_ = anchors;
    QWidget* parent = widget_ ? widget_->parentWidget() : nullptr;
    if (!parent) return;
    QRect g = widget_->geometry();
    // QRect::right() is left + width - 1, hence the extra 1. In a 200-wide parent, a widget at 10
    // with width 50 keeps 140 to the right.
    distance_ = QMargins(g.left(), g.top(), parent->width() - g.right() - 1,
                         parent->height() - g.bottom() - 1);
    if (!anchorFilter_) {
        anchorFilter_ = new AnchorFilter(this);
        parent->installEventFilter(anchorFilter_);
    }
}

void TControl::KeepAnchors()
{
    QWidget* parent = widget_ ? widget_->parentWidget() : nullptr;
    if (!parent) return;
    QRect g = widget_->geometry();
    int left = g.left(), top = g.top(), width = g.width(), height = g.height();
    if ((anchors_ & akLeft) && (anchors_ & akRight)) {
        if (!autoSize_) width = parent->width() - distance_.left() - distance_.right();
    } else if (anchors_ & akRight) {
        // Anchored right only, the widget moves and keeps its width: the parent above grown to 300
        // gives left = 300 - 140 - 50 = 110.
        left = parent->width() - distance_.right() - width;
    }
    if ((anchors_ & akTop) && (anchors_ & akBottom)) {
        if (!autoSize_) height = parent->height() - distance_.top() - distance_.bottom();
    } else if (anchors_ & akBottom) {
        top = parent->height() - distance_.bottom() - height;
    }
    widget_->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

void TControl::Fire(const TNotifyEvent& event)
{
    if (event) CallEventHandler([&] { event(this); });
}

void CallEventHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EAbort&) {
        // the silent exception: dropped
    } catch (const Exception& e) {
        Application->ShowException(&e);
    } catch (const std::exception& e) {
        // Other standard exceptions reach the same display, carrying their what() text.
        Exception wrapped(e.what());
        Application->ShowException(&wrapped);
    }
}
