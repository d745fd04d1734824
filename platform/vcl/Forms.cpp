#include "Forms.h"

#include "LayoutReader.h"
#include "UiThreadCalls.h"
#include "windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QScreen>
#include <QWindow>
#include <cerrno>

static TApplication TheApplication;
TApplication* Application = &TheApplication;

// Watches the form's window for what the library turns into form events.
class TFormEvents : public QObject {
public:
    explicit TFormEvents(TForm* form) : form_(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (form_->window_ && watched == form_->window_->windowHandle()) {
            // the frame comes with the window's first showing on the screen
            if (event->type() == QEvent::Expose || event->type() == QEvent::Move) form_->FrameGiven();
            return false;
        }
        if (watched != form_->window_) return false;
        switch (event->type()) {
        case QEvent::WindowActivate:
            form_->WindowActivated();
            break;
        case QEvent::Close:
            if (!form_->CloseRequested()) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::Hide:
            // a minimised window gets a spontaneous hide; only a real one ends the modal show
            if (form_->modal_ && modalLoop && !event->spontaneous()) modalLoop->quit();
            if (!event->spontaneous()) form_->centreOnFrame_ = false;  // the first show is over
            break;
        default:
            break;
        }
        return false;
    }
    QEventLoop* modalLoop = nullptr;

private:
    TForm* form_;
};

// While a form is shown modally: when its owner comes back from being minimised,
// or is activated, a minimised modal form comes back with it, so that the owner
// is never left blocked by a window the user cannot see.
class TModalOwnerWatch : public QObject {
public:
    TModalOwnerWatch(QWidget* owner, QWidget* modal) : owner_(owner), modal_(modal)
    {
        if (owner_) owner_->installEventFilter(this);
    }
    ~TModalOwnerWatch() override
    {
        if (owner_) owner_->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == owner_ && (event->type() == QEvent::WindowStateChange ||
                                  event->type() == QEvent::WindowActivate ||
                                  (event->type() == QEvent::Show && event->spontaneous())))
            QMetaObject::invokeMethod(this, [this] { BringBackModal(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void BringBackModal()
    {
        if (!owner_ || !modal_ || owner_->isMinimized() || !owner_->isVisible()) return;
        if (!modal_->isVisible() || !modal_->isMinimized()) return;
        modal_->showNormal();
        modal_->raise();
        modal_->activateWindow();
    }
    QPointer<QWidget> owner_;
    QPointer<QWidget> modal_;
};

TForm::TForm(TComponent* Owner) : TComponent(Owner) {}

TForm::~TForm()
{
    if (Application->ActiveForm == this) Application->ActiveForm = nullptr;
    if (window_) UnregisterWindowProc(Handle());
    DestroyComponents();  // the controls go before the widgets they stand for
    delete window_.data();
    delete events_;
}

void TForm::ReadLayout(const char* resourceName, const TLayoutBinding& published)
{
    QWidget* window = BuildLayout(this, resourceName, published, position_);
    window_ = window;
    events_ = new TFormEvents(this);
    window->installEventFilter(events_);
    RegisterWindowProc(Handle(), [this](UINT msg, WPARAM w, LPARAM l) {
        TMessage m{msg, w, l, 0};
        Dispatch(&m);
        return m.Result;
    });
}

void TForm::Dispatch(void* Message)
{
    auto* m = static_cast<TMessage*>(Message);
    m->Result = DefWindowProcA(Handle(), m->Msg, m->WParam, m->LParam);
}

AnsiString TForm::Caption() const { return AnsiString::FromQString(window_->windowTitle()); }
int TForm::ClientWidth() const { return window_->width(); }
int TForm::ClientHeight() const { return window_->height(); }
bool TForm::Visible() const { return window_ && window_->isVisible(); }
void TForm::Show()
{
    PlaceAtFirstShow();
    window_->show();
    window_->raise();
    window_->activateWindow();
}
void TForm::Hide() { window_->hide(); }
void TForm::Close() { window_->close(); }

int TForm::ShowModal()
{
    TForm* previous = Application->ActiveForm;
    modal_ = true;
    window_->setWindowModality(Qt::ApplicationModal);
    QWidget* owner = nullptr;
    if (TForm* main = Application->MainForm(); main && main != this && main->window_) {
        owner = main->window_;
        window_->winId();
        if (QWindow* w = window_->windowHandle()) w->setTransientParent(owner->windowHandle());
    }
    TModalOwnerWatch watch(owner, window_);
    QEventLoop loop;
    events_->modalLoop = &loop;
    Show();
    Application->ActiveForm = this;
    if (window_->isVisible()) loop.exec();
    events_->modalLoop = nullptr;
    modal_ = false;
    window_->setWindowModality(Qt::NonModal);
    // A modal form hands the focus straight back, without an activation.
    Application->ActiveForm = previous;
    return 2;  // mrCancel: the form has no buttons that set a result
}

void TForm::WindowActivated()
{
    // Only a change of the application's focused form counts; message
    // boxes, dialogs and other programs never take that role.
    if (Application->ActiveForm == this) return;
    // a window blocked by a modal one is not the user's: the modal one takes the activation back
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window_) return;
    // Qt reports activations late: one for a window closed meanwhile counts for nothing
    if (!window_->isVisible()) return;
    Application->ActiveForm = this;
    if (OnActivate) CallEventHandler([&] { OnActivate(this); });
}

bool TForm::CloseRequested()
{
    bool canClose = true;
    if (OnCloseQuery) CallEventHandler([&] { OnCloseQuery(this, canClose); });
    if (canClose && Application->MainForm() == this) Application->MainFormClosed();
    return canClose;
}

void TForm::PlaceAtFirstShow()
{
    if (placed_) return;
    placed_ = true;
    if (position_ == poDesigned) return;
    // The frame is the window manager's and not known before the window is
    // shown: place it by the client size now, and again once the frame is given.
    window_->move(CentredFrameCorner());  // a top-level window's move places its frame
    window_->winId();
    if (QWindow* w = window_->windowHandle()) {
        centreOnFrame_ = true;
        w->installEventFilter(events_);
    }
}

void TForm::FrameGiven()
{
    QWindow* w = window_->windowHandle();
    // a window without a frame from the manager (or none yet) stands where it was put
    if (!centreOnFrame_ || !w || !w->isExposed() || w->frameMargins().isNull()) return;
    centreOnFrame_ = false;
    w->removeEventFilter(events_);
    QPoint corner = CentredFrameCorner();
    // placed by its client area: the widget's own idea of the frame lags behind
    QMargins m = w->frameMargins();
    if (corner != w->frameGeometry().topLeft()) w->setPosition(corner + QPoint(m.left(), m.top()));
}

namespace {
// The outer frame as the window manager has it; the widget's own copy lags behind.
QRect FrameOf(QWidget* window)
{
    QWindow* w = window->windowHandle();
    return w ? w->frameGeometry() : window->frameGeometry();
}
}  // namespace

QPoint TForm::CentredFrameCorner() const
{
    QRect frame = FrameOf(window_);
    auto centredIn = [&](const QRect& area) {
        return area.topLeft() + QPoint((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2);
    };
    QPoint corner = frame.topLeft();
    if (position_ == poScreenCenter) {
        QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        if (screen) corner = centredIn(screen->availableGeometry());
    } else if (position_ == poMainFormCenter) {
        TForm* main = Application->MainForm();
        QRect over = (main && main != this && main->window_) ? FrameOf(main->window_) : QRect();
        if (over.isValid()) corner = centredIn(over);
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect desktop = screen ? screen->virtualGeometry() : QRect();
        corner.setX(std::max(corner.x(), desktop.left()));
        corner.setY(std::max(corner.y(), desktop.top()));
    }
    return corner;
}

void TApplication::Initialize()
{
    if (!qApp) {
        // Qt is given the program's own name and nothing else.
        static int argc = 1;
        static char* argv[] = {program_invocation_name, nullptr};
        new QApplication(argc, argv);
    }
    // The window font is Tahoma; where fontconfig does not know it, take the
    // copy Debian ships with wine, or the closest sans face.
    if (QFileInfo::exists("/usr/share/wine/fonts/tahoma.ttf") && !QFontDatabase::hasFamily("Tahoma"))
        QFontDatabase::addApplicationFont("/usr/share/wine/fonts/tahoma.ttf");
    QFont::insertSubstitutions("Tahoma", {"DejaVu Sans", "Liberation Sans"});
    // Every window shows the program's icon, from its resource MAINICON.
    if (QFileInfo::exists(":/MAINICON")) QApplication::setWindowIcon(QIcon(":/MAINICON"));
    // The system's own buttons and dialogs speak the user's language.
    static QTranslator* systemTexts = [] {
        auto* t = new QTranslator(qApp);
        if (t->load(QLocale::system(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(t);
        return t;
    }();
    (void)systemTexts;
    win::ResumeUiThreadCalls();
}

void TApplication::SetTitle(const AnsiString& title)
{
    // The title captions the library's boxes only; the windows keep the
    // class the program gives them.
    Title = title;
}

void TApplication::Run()
{
    if (!mainForm_) return;
    running_ = true;
    mainForm_->Show();
    if (mainForm_->Visible()) qApp->exec();
    running_ = false;
}

void TApplication::MainFormClosed()
{
    win::EndUiThreadCalls();  // no other thread's call touches the closing windows
    if (running_) qApp->quit();
}

void TApplication::ShowException(const Exception* e)
{
    HWND owner = (mainForm_ && mainForm_->Visible()) ? mainForm_->Handle() : nullptr;
    MessageBoxA(owner, e->Message.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
}

AnsiString TApplication::ExeName(bool* lossy) const
{
    const QString name = exeName_.isEmpty() ? QCoreApplication::applicationFilePath() : exeName_;
    return AnsiString(win::QStringToAnsi(name, lossy));
}

void TApplication::DestroyForms()
{
    ActiveForm = nullptr;
    DestroyComponents();
    mainForm_ = nullptr;
}
