// What ThreadSanitizer is not to report, built into every test under it:
// libraries only, which are not instrumented and whose locks are futexes of
// their own, so that what they hand from thread to thread inside themselves
// looks unsynchronised. Their memory calls are left out, as their other
// accesses are; our code stays checked, and our own hand-overs are made
// visible in the code (win::PostToUiThread, TThread::Synchronize).
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    // Qt Core: a queued call's event, posted on one thread and run on another.
    return "called_from_lib:libQt6Core.so\n"
           // Qt Gui: the painting pool's work, handed to its threads.
           "called_from_lib:libQt6Gui.so\n"
           // GLib, under Qt's event loop: its slice memory, shared by threads.
           "called_from_lib:libglib-2.0.so\n";
}
#endif
