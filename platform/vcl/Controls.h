// Visual controls: a component that stands for one Qt widget.
#pragma once
#include "Classes.h"
#include "WinTypes.h"

#include <QPointer>
#include <QWidget>

// Edges of its container to which a control keeps its distance.
using TAnchors = unsigned;
inline constexpr TAnchors akLeft = 1;
inline constexpr TAnchors akTop = 2;
inline constexpr TAnchors akRight = 4;
inline constexpr TAnchors akBottom = 8;

class TControl : public TComponent {
public:
    TControl(TComponent* Owner, QWidget* widget);
    ~TControl() override;

    QWidget* Widget() const { return widget_; }
    HWND Handle() const { return HandleOfWidget(widget_); }

    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);
    // A control sized to its content keeps that size when its anchors pull.
    void SetAutoSize(bool on) { autoSize_ = on; }
    bool DoubleBuffered() const { return doubleBuffered_; }
    // Qt paints every widget through a back buffer already.
    void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }

    TNotifyEvent OnClick;
    TNotifyEvent OnChange;
    TKeyEvent OnKeyDown;

protected:
    // Runs an event handler the way the message loop does: an exception it
    // raises is shown and the loop goes on.
    void Fire(const TNotifyEvent& event);

private:
    void KeepAnchors();
    QPointer<QWidget> widget_;
    TAnchors anchors_ = akLeft | akTop;
    bool doubleBuffered_ = false;
    bool autoSize_ = false;
    QMargins distance_;  // to the container's edges when the anchors were set
    class AnchorFilter;
    AnchorFilter* anchorFilter_ = nullptr;
};

using TWinControl = TControl;

// Calls the handler; an Exception escaping it goes to the application's
// exception display.
void CallEventHandler(const std::function<void()>& handler);
