/*
 * Provides the file-drop calls on top of Qt. An application-wide filter takes drags that carry
 * local files over a registered window, accepts them, and builds a drop handle of 8-bit names. It
 * then sends WM_DROPFILES to the window. If the window read the handle, it is also told which
 * names were left out. DragQueryFileA reads the names, DragFinish frees the handle, and
 * outstanding counts handles not yet finished.
 */
#include "Drops.h"

#include "CodePage.h"
#include "FileNames.h"
#include "Messages.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct HDROP__ {
    std::vector<std::string> names;  // 8-bit
    // Set once the window asks how many names the drop holds: it is taking
    // the drop. A window that refuses a drop releases it unread.
    std::shared_ptr<bool> read = std::make_shared<bool>(false);
};

namespace {
std::atomic<int> outstanding{0};

QStringList LocalFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

// Takes file drops meant for a registered window before its children see them.
class DropFilter : public QObject {
public:
    std::set<QWidget*> windows;

    QWidget* Registered(QObject* target) const
    {
        auto* w = qobject_cast<QWidget*>(target);
        if (!w) return nullptr;
        QWidget* top = w->window();
        // A drag over any child counts when that child's top-level window is registered.
        return windows.count(top) ? top : nullptr;
    }

    bool eventFilter(QObject* target, QEvent* event) override
    {
        QEvent::Type t = event->type();
        if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop) return false;
        QWidget* window = Registered(target);
        if (!window) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        // Drags without local files pass on to the widget unchanged.
        if (LocalFiles(drop->mimeData()).isEmpty()) return false;
        if (t != QEvent::Drop) {
            // Accepting enter and move events shows the drag as droppable.
            drop->acceptProposedAction();
            return true;
        }
        drop->acceptProposedAction();
        RepresentableNames files = SplitRepresentableNames(LocalFiles(drop->mimeData()));
        auto* handle = new HDROP__;
        for (const QString& f : files.kept) handle->names.push_back(win::QStringToAnsi(f));
        // The flag is copied out first because a window that finishes the drop deletes the handle
        // during SendMessageA. The shared pointer keeps the flag alive afterwards.
        std::shared_ptr<bool> read = handle->read;
        ++outstanding;
        SendMessageA(HandleOfWidget(window), WM_DROPFILES, reinterpret_cast<WPARAM>(handle), 0);
        // Only files that a window taking the drop would have had are told:
        // a folder is no file.
        QStringList leftOut;
        for (const QString& f : files.refused)
            if (!QFileInfo(f).isDir()) leftOut << f;
        if (*read) win::TellRefusedNames(HandleOfWidget(window), leftOut);
        return true;
    }
};

DropFilter* Filter()
{
    static DropFilter* filter = [] {
        auto* f = new DropFilter;
        qApp->installEventFilter(f);
        return f;
    }();
    return filter;
}
}  // namespace

void DragAcceptFiles(HWND window, BOOL accept)
{
    QWidget* w = WidgetOfHandle(window);
    if (!w || !qApp) return;
    w->setAcceptDrops(accept);
    if (accept) {
        Filter()->windows.insert(w);
        // Removing the window on destruction keeps a dead pointer out of the set.
        QObject::connect(w, &QObject::destroyed, Filter(), [w] { Filter()->windows.erase(w); });
    } else {
        Filter()->windows.erase(w);
    }
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    if (!drop) return 0;
    if (index == 0xFFFFFFFFu) {
        *drop->read = true;
        return UINT(drop->names.size());
    }
    if (index >= drop->names.size()) return 0;
    const std::string& name = drop->names[index];
    // A null buffer returns the name's length without its terminator.
    if (!buffer) return UINT(name.size());
    if (size == 0) return 0;
    // Example: a 10-byte name with size 5 copies 4 bytes plus a zero and returns 4.
    size_t n = std::min<size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return UINT(n);
}

void DragFinish(HDROP drop)
{
    if (!drop) return;
    delete drop;
    --outstanding;
}

int OutstandingDropHandles() { return outstanding; }
