/*
 * Routes messages sent to a window to the procedure registered for it, kept in a map used only on
 * the UI thread; windows without one get default handling.
 */
#include "Messages.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <map>

namespace {
// Windows live on the UI thread, and so do their procedures.
std::map<HWND, WindowProc>& Procs()
{
    static std::map<HWND, WindowProc> procs;
    return procs;
}
}  // namespace

// Registering a window again replaces its earlier procedure.
void RegisterWindowProc(HWND window, WindowProc proc) { Procs()[window] = std::move(proc); }
void UnregisterWindowProc(HWND window) { Procs().erase(window); }

LRESULT SendMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = Procs().find(window);
    if (it != Procs().end()) {
        WindowProc proc = it->second;  // the procedure may unregister itself
        return proc(msg, wParam, lParam);
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

LRESULT DefWindowProcA(HWND window, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_VSCROLL && wParam == SB_BOTTOM) {
        // The cast yields null for a widget that is not a scroll area, so other windows ignore the
        // message.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(WidgetOfHandle(window)))
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
    return 0;
}
