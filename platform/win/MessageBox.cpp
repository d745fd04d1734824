#include "MessageBox.h"
#include "CodePage.h"
#include "LastError.h"
#include "UiThreadCalls.h"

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

    // On the UI thread. A box that the program's end closed has no answer.
    void Show()
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return Finish(0, ERROR_NOT_SUPPORTED);
        if (win::UiThreadCallsEnded()) return;
        const int answer = ShowBox(owner_, text_, caption_, type_);
        if (win::UiThreadCallsEnded()) return;
        Finish(answer, 0);
    }

    // Waits for the answer; with none to come (the call was dropped unrun,
    // or the program ended while the box was shown) it never returns.
    int Wait()
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return done_; });
        if (error_) SetLastError(error_);
        return answer_;
    }

private:
    void Finish(int answer, DWORD error)
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            answer_ = answer;
            error_ = error;
        }
        finished_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable finished_;
    const HWND owner_;
    const QString text_, caption_;
    const UINT type_;
    bool done_ = false;
    int answer_ = 0;
    DWORD error_ = 0;
};

// Shows the box on the UI thread, from whichever thread asks.
int ShowBoxFromAnyThread(HWND hWnd, const QString& text, const QString& caption, UINT uType)
{
    if (win::OnUiThread()) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return 0;
        }
        return ShowBox(hWnd, text, caption, uType);
    }

    // Queued to the UI thread and waited for with a lock and condition of
    // our own. Once the program is ending, the box is never shown and the
    // call never returns, as any other call onto the UI thread.
    auto request = std::make_shared<BoxRequest>(hWnd, text, caption, uType);
    switch (win::PostToUiThread([request] { request->Show(); })) {
    case win::UiPost::Posted: return request->Wait();
    case win::UiPost::NoUiThread: SetLastError(ERROR_NOT_SUPPORTED); return 0;
    case win::UiPost::Ended: break;
    }
    win::WaitUntilProcessEnds();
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
