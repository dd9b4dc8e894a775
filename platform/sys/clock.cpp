/*
 * Provides the Windows clock and sleep calls from CLOCK_MONOTONIC, counting in nanoseconds for the
 * performance counter and in milliseconds since the first reading for timeGetTime.
 */
#include "platform/sys/clock.h"

#include <ctime>

namespace {

std::int64_t MonotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example 2 s and 500 ns give 2000000500.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::int64_t ProcessStart() {
    // The static is set once, on the first call, and returned unchanged afterwards.
    static const std::int64_t start = MonotonicNanoseconds();
    return start;
}

} // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    count->QuadPart = MonotonicNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

DWORD timeGetTime() {
    // Milliseconds are cut to 32 bits, so the count wraps after about 49.7 days.
    return static_cast<DWORD>((MonotonicNanoseconds() - ProcessStart()) / 1000000LL);
}

DWORD GetTickCount() {
    return timeGetTime();
}

void Sleep(DWORD milliseconds) {
    // For example 1500 ms becomes 1 s and 500000000 ns.
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep writes the time still left into ts, so a sleep cut short by a signal carries on
    // with only the remainder.
    while (nanosleep(&ts, &ts) != 0) {
    }
}
