// Forms built from their layouts, and the application object.
#pragma once
#include "Controls.h"
#include "Layout.h"
#include "SysUtils.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <new>

using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A message as the window's dispatch receives it.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

enum TPosition { poDesigned, poScreenCenter, poMainFormCenter };

class TForm : public TComponent {
public:
    explicit TForm(TComponent* Owner);
    ~TForm() override;

    QWidget* Window() const { return window_; }
    HWND Handle() const { return HandleOfWidget(window_); }
    AnsiString Caption() const;
    int ClientWidth() const;
    int ClientHeight() const;
    bool Visible() const;
    void Show();
    void Hide();
    // Shows the form modal to the application; returns once it is closed.
    int ShowModal();
    // Asks the form to close, as its close box does.
    void Close();
    // Qt paints every window through a back buffer already.
    void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }
    bool DoubleBuffered() const { return doubleBuffered_; }

    TNotifyEvent OnActivate;
    TCloseQueryEvent OnCloseQuery;

    // Messages sent to the window arrive here; the default hands them to the
    // window's default handling.
    virtual void Dispatch(void* Message);

protected:
    // Builds the window and its controls from the layout resource, and binds
    // the form's published fields and the events the layout names.
    void ReadLayout(const char* resourceName, const TLayoutBinding& published);

private:
    friend class TFormEvents;
    friend class TApplication;
    void WindowActivated();
    bool CloseRequested();
    void PlaceAtFirstShow();
    void FrameGiven();
    QPoint CentredFrameCorner() const;

    QPointer<QWidget> window_;
    TPosition position_ = poDesigned;
    bool placed_ = false;
    bool centreOnFrame_ = false;
    bool modal_ = false;
    bool doubleBuffered_ = false;
    class TFormEvents* events_ = nullptr;
};

class TApplication : public TComponent {
public:
    TApplication() : TComponent(nullptr) {}

    // Creates the Qt application when none exists yet.
    void Initialize();
    bool MainFormOnTaskBar = false;
    AnsiString Title;
    void SetTitle(const AnsiString& title);
    TForm* MainForm() const { return mainForm_; }

    // Stores the new form in *reference before its constructor runs, and
    // sets it back to null when the constructor fails.
    template <class T>
    void CreateForm(T** reference);

    // Shows the main form and runs the message loop until it closes.
    void Run();
    // The exception display: a box with the message, captioned with Title.
    void ShowException(const Exception* e);
    // The program's file in 8-bit text; *lossy tells that the code page
    // could not hold its name (a character became '?').
    AnsiString ExeName(bool* lossy = nullptr) const;
    // For tests: the program as if it stood elsewhere (its folder holds the
    // converter and the logs); a native name, empty for the real one.
    void SetExeName(const QString& name) { exeName_ = name; }
    // Destroys the forms; the program's end, or a test's.
    void DestroyForms();

    // The form whose window the user works in, as the library counts it.
    TForm* ActiveForm = nullptr;

private:
    friend class TForm;
    void MainFormClosed();
    TForm* mainForm_ = nullptr;
    QString exeName_;
    bool running_ = false;
};

extern TApplication* Application;

template <class T>
void TApplication::CreateForm(T** reference)
{
    void* memory = ::operator new(sizeof(T));
    *reference = static_cast<T*>(memory);
    T* form;
    try {
        form = new (memory) T(this);
    } catch (...) {
        *reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    if (!mainForm_) mainForm_ = form;
}
