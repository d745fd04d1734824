/*
 * Hands the open request to the test hook when one is set, else to Qt's desktop services, which
 * serve only the "open" verb.
 */
#include "Shell.h"

#include "CodePage.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
ShellExecuteHook& Hook()
{
    static ShellExecuteHook hook;
    return hook;
}
}  // namespace

void SetShellExecuteHook(ShellExecuteHook hook) { Hook() = std::move(hook); }

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int showCommand)
{
    std::string v = verb ? verb : "open";
    std::string f = file ? file : "";
    bool ok;
    if (Hook()) ok = Hook()(owner, v, f, showCommand);
    else ok = v == "open" && QDesktopServices::openUrl(QUrl::fromUserInput(win::AnsiToQString(f)));
    // 42 passes the shell's above-32 success test; 2 fails it.
    return reinterpret_cast<HINSTANCE>(intptr_t(ok ? 42 : 2));
}
