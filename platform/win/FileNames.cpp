/*
 * Splits file names into those that convert to 8-bit text without loss and those that do not, and
 * reports the refused ones through a notice the program installs. The notice is process-wide and
 * guarded by a mutex; TakeRepresentableNames splits first, then tells.
 */
#include "FileNames.h"

#include "CodePage.h"

#include <mutex>

namespace {
std::mutex noticeMutex;
win::RefusedNamesNotice& Notice()
{
    static win::RefusedNamesNotice notice;
    return notice;
}
}  // namespace

RepresentableNames SplitRepresentableNames(const QStringList& names)
{
    RepresentableNames split;
    for (const QString& name : names) {
        bool lossy = false;
        // Only the lossy flag matters here; the converted text is thrown away.
        win::QStringToAnsi(name, &lossy);
        (lossy ? split.refused : split.kept) << name;
    }
    return split;
}

namespace win {

void SetRefusedNamesNotice(RefusedNamesNotice notice)
{
    std::lock_guard lock(noticeMutex);
    Notice() = std::move(notice);
}

void TellRefusedNames(HWND owner, const QStringList& names)
{
    if (names.isEmpty()) return;
    RefusedNamesNotice notice;
    {
        std::lock_guard lock(noticeMutex);
        // The notice is copied under the lock and called outside it, so a notice that shows a box
        // or installs a new notice never runs while the mutex is held.
        notice = Notice();
    }
    if (!notice) return;
    std::vector<std::wstring> wide;
    for (const QString& name : names) wide.push_back(name.toStdWString());
    notice(owner, wide);
}

}  // namespace win

QStringList TakeRepresentableNames(const QStringList& names, HWND owner)
{
    RepresentableNames split = SplitRepresentableNames(names);
    win::TellRefusedNames(owner, split.refused);
    return split.kept;
}
