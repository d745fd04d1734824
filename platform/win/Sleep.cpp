/*
 * Pauses the calling thread with standard-library sleeps.
 */
#include "Sleep.h"

#include <chrono>
#include <thread>

void Sleep(DWORD dwMilliseconds)
{
    // INFINITE's value: repeated day-long sleeps never return.
    if (dwMilliseconds == 0xFFFFFFFF) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
