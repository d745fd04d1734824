// Calls that other threads hand to the UI thread's event loop, and the end
// of them when the program ends.
#pragma once
#include <functional>

namespace win {

enum class UiPost {
    Posted,      // the call is queued; the UI thread runs it, or drops it unrun
    NoUiThread,  // there is no application object to take it
    Ended,       // the UI thread takes no more calls: the program is ending
};

// Queues the call for the UI thread. The UI thread takes the same lock before
// running it, which shows thread checkers the hand-over that Qt makes
// inside its own locks.
UiPost PostToUiThread(std::function<void()> call);

// From now on no call reaches the UI thread: what is queued is left undone
// and nothing new is queued. Also done when the application object is
// destroyed.
void EndUiThreadCalls();
// The UI thread takes calls again (a new application object, or the next
// test's windows).
void ResumeUiThreadCalls();
bool UiThreadCallsEnded();

// The application object's thread; with no application object, the
// process's first thread.
bool OnUiThread();

// For a thread whose call onto the UI thread will never be made: it waits
// here, never to return, until the process ends.
[[noreturn]] void WaitUntilProcessEnds();

}  // namespace win
