// What ThreadSanitizer is not to report, built into every test under it.
// Qt and GLib (Qt's event loop) are not instrumented, and their locks are
// futexes of their own: what they hand from thread to thread inside
// themselves (the painting pool's work, a queued call's event, GLib's slice
// memory) looks unsynchronised. So the memory calls they make are left out,
// as their other accesses are; our code stays checked, and our own
// hand-overs are made visible in the code (win::PostToUiThread).
// libstdc++ is not instrumented either: an exception handed from one thread
// to another (TThread::Synchronize rethrows the UI thread's on the caller's)
// is freed by whichever thread lets go of it last, after an atomic count
// ThreadSanitizer does not see, so the free looks unordered against the
// other thread's reads of it.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libglib-2.0.so\n"
           "race:std::__exception_ptr::exception_ptr::_M_release\n";
}
#endif
