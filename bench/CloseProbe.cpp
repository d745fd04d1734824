// Preloaded into the program (LD_PRELOAD) for the close benchmark; drives
// it as a user would and tells the monotonic clock at each step:
// - once the main window is first drawn: "shown <ns>"; when
//   $VELMORA_CLOSE_SOURCE names a file, it is dropped on the window and
//   Start is pressed ("started <ns>");
// - at "close" read from the descriptor $VELMORA_CLOSE_IN: the main window
//   is closed ("close <ns>");
// - a message box that then asks is answered Yes ("yes <ns>", or "box <text>"
//   and No for any other box);
// - when the event loop ends: "quit <ns>".
// Lines go to the descriptor $VELMORA_CLOSE_OUT. The program itself is left
// as it is.
#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int Descriptor(const char* name)
{
    const char* value = std::getenv(name);
    if (!value) return -1;
    const int fd = std::atoi(value);
    fcntl(fd, F_SETFD, FD_CLOEXEC);  // the converter gets none of them
    return fd;
}

void Tell(const std::string& what)
{
    static const int out = Descriptor("VELMORA_CLOSE_OUT");
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::string line = what + " " + std::to_string((long long)now.tv_sec * 1000000000LL + now.tv_nsec) + "\n";
    if (out >= 0 && write(out, line.data(), line.size()) < 0) std::perror("close probe");
}

QWidget* MainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QPushButton*>("BStart")) return w;
    return nullptr;
}

class Driver : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !shown_ && watched->isWidgetType() && MainWindow() == watched) {
            shown_ = true;
            QTimer::singleShot(0, this, [this] { Shown(); });
        }
        if (event->type() == QEvent::Show && closing_)
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                QTimer::singleShot(0, box, [box] { Answer(box); });
        return false;
    }

private:
    void Shown()
    {
        Tell("shown");
        if (const int in = Descriptor("VELMORA_CLOSE_IN"); in >= 0) {
            auto* notifier = new QSocketNotifier(in, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, in, notifier] {
                char c = 0;
                if (read(in, &c, 1) != 1) {  // the benchmark has gone
                    notifier->setEnabled(false);
                    return;
                }
                if (c != 'c' || closing_) return;
                closing_ = true;
                Tell("close");
                if (QWidget* w = MainWindow()) w->close();
            });
        }
        const char* source = std::getenv("VELMORA_CLOSE_SOURCE");
        QWidget* window = MainWindow();
        if (!source || !*source || !window) return;
        // dropped on the list from a file manager, then Start
        auto* list = window->findChild<QListWidget*>("FileList");
        if (!list) return Tell("refused");
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(QString::fromLocal8Bit(source))});
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);
        auto* start = window->findChild<QPushButton*>("BStart");
        if (!start->isEnabled()) return Tell("refused");
        start->click();
        Tell("started");
    }

    static void Answer(QMessageBox* box)
    {
        const bool question = box->text().startsWith(QStringLiteral("Процес Кодування не завершено"));
        if (!question) Tell("box " + box->text().simplified().toStdString());
        QAbstractButton* button = box->button(question ? QMessageBox::Yes : QMessageBox::No);
        if (!button) button = box->buttons().value(0);
        if (question) Tell("yes");
        if (button) button->click();
    }

    bool shown_ = false, closing_ = false;
};

void Install()
{
    QCoreApplication::instance()->installEventFilter(new Driver);
    // where the time of a close goes: up to here, or after
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { Tell("quit"); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
