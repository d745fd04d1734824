#include "MessageBox.h"
#include "CodePage.h"
#include "LastError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

std::mutex hookMutex;
win::MessageBoxHook hook;
win::MessageBoxWHook wideHook;

QMessageBox::Icon IconOfType(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton first, second;
    int closedAnswer;
};

ButtonSet ButtonsOfType(UINT type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL: return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel, IDCANCEL};
    case MB_YESNOCANCEL:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No, IDCANCEL};
    case MB_YESNO: return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No, IDNO};
    default: return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, IDOK};
    }
}

int AnswerOf(QMessageBox::StandardButton button, int closedAnswer)
{
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return closedAnswer;
    }
}

// On the UI thread.
int ShowBox(HWND owner, const QString& text, const QString& caption, UINT type)
{
    const ButtonSet set = ButtonsOfType(type);
    QWidget* parent = WidgetOfHandle(owner);
    QPointer<QMessageBox> box = new QMessageBox(IconOfType(type), caption, QString(text).replace("\r\n", "\n"),
                                                set.buttons, parent);
    box->setTextFormat(Qt::PlainText);  // a '<' in a file name is no markup
    box->setDefaultButton((type & MB_DEFBUTTON2) ? set.second : set.first);

    if (parent) {
        box->setWindowModality(Qt::ApplicationModal);
        box->exec();
    } else {
        // Not modal: wait in a loop of our own while every window stays usable.
        box->setWindowModality(Qt::NonModal);
        QEventLoop loop;
        QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
        QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
        box->show();
        loop.exec();
    }
    if (!box) return set.closedAnswer;
    QAbstractButton* clicked = box->clickedButton();
    const int answer = clicked ? AnswerOf(box->standardButton(clicked), set.closedAnswer) : set.closedAnswer;
    delete box;
    return answer;
}

// A box another thread asked for, and its answer.
class BoxRequest {
public:
    BoxRequest(HWND owner, QString text, QString caption, UINT type)
        : owner_(owner), text_(std::move(text)), caption_(std::move(caption)), type_(type)
    {
    }

    // On the UI thread.
    void Show() { Finish(ShowBox(owner_, text_, caption_, type_)); }

    void Finish(int answer)
    {
        {
            std::lock_guard lock(mutex_);
            if (done_) return;
            done_ = true;
            answer_ = answer;
        }
        finished_.notify_all();
    }

    int Wait()
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return done_; });
        return answer_;
    }

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    const HWND owner_;
    const QString text_, caption_;
    const UINT type_;
    bool done_ = false;
    int answer_ = 0;
};

// The queued call; if it is destroyed without having run, the request ends with 0.
class BoxCall {
public:
    explicit BoxCall(std::shared_ptr<BoxRequest> request) : request_(std::move(request)) {}
    ~BoxCall() { request_->Finish(0); }
    BoxCall(const BoxCall&) = delete;
    BoxCall& operator=(const BoxCall&) = delete;
    void Run() { request_->Show(); }

private:
    std::shared_ptr<BoxRequest> request_;
};

// Shows the box on the UI thread, from whichever thread asks.
int ShowBoxFromAnyThread(HWND hWnd, const QString& text, const QString& caption, UINT uType)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    if (QThread::currentThread() == app->thread()) return ShowBox(hWnd, text, caption, uType);

    // Queued to the UI thread, and waited for with a lock and condition of
    // our own: a blocking queued call synchronises inside Qt, where thread
    // checkers can't see it, and this way a call the application drops
    // unrun (it is going away) still wakes us, with 0.
    auto request = std::make_shared<BoxRequest>(hWnd, text, caption, uType);
    auto call = std::make_shared<BoxCall>(request);
    {
        // Qt hands the call over inside its own locks, which thread checkers
        // can't see into; this lock, taken on both sides, shows them.
        static std::mutex handOver;
        std::lock_guard posting(handOver);
        QMetaObject::invokeMethod(app, [call] {
            { std::lock_guard taken(handOver); }
            call->Run();
        }, Qt::QueuedConnection);
        call.reset();
    }
    return request->Wait();
}

}  // namespace

namespace win {

void SetMessageBoxHook(MessageBoxHook newHook)
{
    std::lock_guard lock(hookMutex);
    hook = std::move(newHook);
}

void SetMessageBoxWHook(MessageBoxWHook newHook)
{
    std::lock_guard lock(hookMutex);
    wideHook = std::move(newHook);
}

}  // namespace win

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const std::string text = lpText ? lpText : "";
    const std::string caption = lpCaption ? lpCaption : "Error";
    win::MessageBoxHook answerer;
    {
        std::lock_guard lock(hookMutex);
        answerer = hook;
    }
    if (answerer) return answerer(hWnd, text, caption, uType);
    return ShowBoxFromAnyThread(hWnd, win::AnsiToQString(text), win::AnsiToQString(caption), uType);
}

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    const std::wstring text = lpText ? lpText : L"";
    const std::wstring caption = lpCaption ? lpCaption : L"Error";
    win::MessageBoxWHook answerer;
    {
        std::lock_guard lock(hookMutex);
        answerer = wideHook;
    }
    if (answerer) return answerer(hWnd, text, caption, uType);
    return ShowBoxFromAnyThread(hWnd, QString::fromStdWString(text), QString::fromStdWString(caption), uType);
}
