/*
 * Tests MessageBoxA and MessageBoxW over Qt. A hook set with SetMessageBoxHook answers on the
 * calling thread, and no box is shown. Without a hook the call shows a QMessageBox on the UI
 * thread, with icon, buttons and default taken from the type and the text as plain text, CRLF
 * turned into LF. BoxAnswerer's timer also fires inside the box's own event loop; it records what
 * the box shows into SeenBox and then answers it. Some cases cover an owner window, a worker
 * thread's box, and EndUiThreadCalls.
 */
#include "ChildProcesses.h"
#include "UiThreadCalls.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ScopedHook {
public:
    // The destructor sets an empty hook, so later tests get real boxes again.
    explicit ScopedHook(win::MessageBoxHook hook) { win::SetMessageBoxHook(std::move(hook)); }
    ~ScopedHook() { win::SetMessageBoxHook({}); }
};

// Filled at most once by BoxAnswerer; found stays false when no box appeared within ten seconds.
struct SeenBox {
    bool found = false;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* parent = nullptr;
    QWidget* activeModal = nullptr;
    bool mainEnabled = false;
};

// On the UI thread: looks for the message box every few milliseconds,
// notes what it shows, then answers it. Gives up after ten seconds.
class BoxAnswerer {
public:
    // The answerer must be made before the MessageBox call: its timer then fires inside the box's
    // modal loop, which is where Look finds the box.
    BoxAnswerer(std::function<void(QMessageBox*)> answer, QWidget* main = nullptr)
        : answer_(std::move(answer)), main_(main)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(5);
        clock_.start();
    }
    SeenBox seen;

private:
    void Look()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || !box->isVisible()) continue;
            // Stopped first, so the same box is not noted and answered again on a later tick.
            timer_.stop();
            seen.found = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.format = box->textFormat();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
            // A box without a default button reports NoButton.
            seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
            seen.modality = box->windowModality();
            seen.parent = box->parentWidget();
            seen.activeModal = QApplication::activeModalWidget();
            // Without a main window, mainEnabled stays false.
            seen.mainEnabled = main_ && main_->isEnabled();
            answer_(box);
            return;
        }
        // After ten seconds with no box, polling stops; seen.found stays false, and the test's
        // ASSERT reports it.
        if (clock_.elapsed() > 10000) timer_.stop();
    }

    std::function<void(QMessageBox*)> answer_;
    QWidget* main_;
    QTimer timer_;
    QElapsedTimer clock_;
};

std::function<void(QMessageBox*)> Click(QMessageBox::StandardButton button)
{
    return [button](QMessageBox* box) {
        // When the type gives no such button, the box is closed instead, just as CloseIt does.
        if (QAbstractButton* b = box->button(button)) b->click();
        else box->close();
    };
}

std::function<void(QMessageBox*)> CloseIt()
{
    return [](QMessageBox* box) { box->close(); };
}

}  // namespace

TEST(winMessageBox, HookAnswersOnTheCallingThread)
{
    std::thread::id hookThread;
    HWND seenOwner = nullptr;
    std::string seenText, seenCaption;
    UINT seenType = 0;
    // The hook records its arguments and answers IDNO, which MessageBoxA must return as its own
    // answer.
    ScopedHook hook([&](HWND owner, const std::string& text, const std::string& caption, UINT type) {
        hookThread = std::this_thread::get_id();
        seenOwner = owner;
        seenText = text;
        seenCaption = caption;
        seenType = type;
        return IDNO;
    });
    QWidget owner;
    int answer = 0;
    std::thread worker([&] {
        // The caption is null, and the hook must receive the default caption "Error".
        answer = MessageBoxA(HandleOfWidget(&owner), "\xD4\xE0\xE9\xEB\r\n", nullptr, MB_YESNO | MB_ICONQUESTION);
        // The hook ran on the worker itself rather than on the UI thread.
        EXPECT_EQ(hookThread, std::this_thread::get_id());
    });
    worker.join();  // no UI loop needed: the hook does not go there
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(seenOwner, HandleOfWidget(&owner));
    EXPECT_EQ(seenText, "\xD4\xE0\xE9\xEB\r\n");  // 8-bit, as given
    EXPECT_EQ(seenCaption, "Error");              // the caption of a box without one
    EXPECT_EQ(seenType, MB_YESNO | MB_ICONQUESTION);
}

TEST(winMessageBox, TypeGivesIconButtonsAndAnswer)
{
    const struct {
        UINT type;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        std::function<void(QMessageBox*)> answer;
        int expected;
    } cases[] = {
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, Click(QMessageBox::Ok), IDOK},
        {MB_OK, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, CloseIt(), IDOK},
        {MB_OK | MB_ICONERROR, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, Click(QMessageBox::Ok), IDOK},
        {MB_OK | MB_ICONWARNING, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, Click(QMessageBox::Ok), IDOK},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
         Click(QMessageBox::Yes), IDYES},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
         Click(QMessageBox::No), IDNO},
        {MB_YESNO, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, CloseIt(), IDNO},
        {MB_YESNO | MB_DEFBUTTON2, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
         Click(QMessageBox::Yes), IDYES},
        {MB_OKCANCEL, QMessageBox::NoIcon, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, CloseIt(), IDCANCEL},
        {MB_YESNOCANCEL, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Yes, Click(QMessageBox::Cancel), IDCANCEL},
    };
    // Closing a box without a button gives the answer its type sets for dismissal: IDOK for MB_OK,
    // IDNO for MB_YESNO and IDCANCEL when there is a cancel button. MB_DEFBUTTON2 moves the
    // default to the second button.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        BoxAnswerer answerer(c.answer);
        // The 8-bit text and caption must arrive as the UTF-8 strings compared below. The
        // "<b>x</b>" must stay literal, and CRLF must become a single LF.
        int answer = MessageBoxA(nullptr, "\xD4\xE0\xE9\xEB <b>x</b>\r\n\xED\xE5 \xE7\xED\xE0\xE9\xE4\xE5\xED\xEE",
                                 "\xCF\xEE\xEC\xE8\xEB\xEA\xE0", c.type);
        ASSERT_TRUE(answerer.seen.found);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(answerer.seen.icon, c.icon);
        EXPECT_EQ(answerer.seen.buttons, c.buttons);
        EXPECT_EQ(answerer.seen.defaultButton, c.defaultButton);
        EXPECT_EQ(answerer.seen.title, QString::fromUtf8("Помилка"));
        EXPECT_EQ(answerer.seen.text, QString::fromUtf8("Файл <b>x</b>\nне знайдено"));
        EXPECT_EQ(answerer.seen.format, Qt::PlainText);
    }
}

TEST(winMessageBox, AWideBoxShowsEveryCharacterAsItIs)
{
    BoxAnswerer answerer(Click(QMessageBox::Ok));
    // The wide call shows any character as it is, beyond what an 8-bit code page holds, yet still
    // turns CRLF into LF and keeps "<b>" literal.
    EXPECT_EQ(MessageBoxW(nullptr, L"中文 Ωμέγα Доріжка <b>\r\n", L"Ελληνικά", MB_OK | MB_ICONWARNING), IDOK);
    ASSERT_TRUE(answerer.seen.found);
    EXPECT_EQ(answerer.seen.text, QString::fromUtf8("中文 Ωμέγα Доріжка <b>\n"));
    EXPECT_EQ(answerer.seen.title, QString::fromUtf8("Ελληνικά"));
    EXPECT_EQ(answerer.seen.icon, QMessageBox::Warning);
    EXPECT_EQ(answerer.seen.format, Qt::PlainText);
}

TEST(winMessageBox, WithAnOwnerTheBoxIsModalOverIt)
{
    QWidget owner;
    owner.show();
    BoxAnswerer answerer(Click(QMessageBox::Ok), &owner);
    // The box is parented to the owner whose handle was given and is application modal, so it is
    // the active modal widget.
    EXPECT_EQ(MessageBoxA(HandleOfWidget(&owner), "text", "caption", MB_OK), IDOK);
    ASSERT_TRUE(answerer.seen.found);
    EXPECT_EQ(answerer.seen.parent, &owner);
    EXPECT_EQ(answerer.seen.modality, Qt::ApplicationModal);
    EXPECT_NE(answerer.seen.activeModal, nullptr);
}

// The worker's box must not hold up the program: the UI thread shows it
// and goes on serving every window while the worker waits for the answer.
TEST(winMessageBox, WorkerThreadsBoxLeavesTheWindowsUsable)
{
    QWidget main;
    main.show();
    BoxAnswerer answerer(Click(QMessageBox::Yes), &main);
    std::atomic<int> answer{-1};
    // The worker's box has no owner, and the worker blocks until the UI thread returns the answer.
    std::thread worker([&] { answer = MessageBoxA(nullptr, "Overwrite?", "Velmora", MB_YESNO | MB_ICONQUESTION); });

    int ticks = 0;  // the UI thread's own timer keeps running meanwhile
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(1);
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    // The local loop stands in for the program's main loop. It ends once the worker has its
    // answer, or after 15 seconds.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (answer != -1 || clock.elapsed() > 15000) loop.quit();
    });
    poll.start(5);
    loop.exec();
    worker.join();

    ASSERT_TRUE(answerer.seen.found);
    EXPECT_EQ(answer, IDYES);
    // The box is not modal and has no parent, the main window stays enabled, and the UI timer
    // keeps ticking: the UI thread served everything while the worker waited.
    EXPECT_EQ(answerer.seen.modality, Qt::NonModal);
    EXPECT_EQ(answerer.seen.activeModal, nullptr);
    EXPECT_TRUE(answerer.seen.mainEnabled);
    EXPECT_EQ(answerer.seen.parent, nullptr);
    EXPECT_GT(ticks, 0);
}

// A worker's box that is shown when the program ends has no answer: the
// worker never goes on into the closing windows. Nor is a new one shown.
TEST(winMessageBox, OnceTheUIThreadsCallsHaveEndedAWorkersBoxNeverReturns)
{
    std::atomic<int> returned{0};
    auto worker = [&](const char* title) {
        // MB_ICONINFORMATION alone gives a box with only OK.
        MessageBoxA(nullptr, "The system cannot find the file specified.", title, MB_ICONINFORMATION);
        ++returned;
    };
    std::thread shown(worker, "CreateProcess");
    std::optional<std::thread> later;
    bool closed = false;
    QTimer poll;  // runs inside the box's own loop too
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (closed) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            closed = true;
            // Calls are ended before the shown box is rejected, so its worker must not return. The
            // second worker starts after the end, and its box must never appear.
            win::EndUiThreadCalls();
            box->reject();  // closed by the program's end
            later.emplace(worker, "CreatePipe");
            return;
        }
    });
    poll.start(5);
    QElapsedTimer clock;
    clock.start();
    while (!closed && clock.elapsed() < 15000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(closed) << "the box was never shown";
    clock.restart();
    bool anotherShown = false;
    // For 300 ms the loop keeps running and watches for any visible message box, which would be
    // the second worker's.
    while (clock.elapsed() < 300) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) && w->isVisible()) anotherShown = true;
    }
    EXPECT_FALSE(anotherShown);
    EXPECT_EQ(returned, 0);
    shown.detach();  // both wait until the process ends
    later->detach();
    // Calls are resumed so the tests that follow can show boxes again.
    win::ResumeUiThreadCalls();
}
