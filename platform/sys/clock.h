#pragma once
// Clocks and sleeping, with the Windows names the game uses. The performance counter counts
// nanoseconds of CLOCK_MONOTONIC (frequency 1e9); timeGetTime and GetTickCount are
// milliseconds since the process first asked for the time.

#include "platform/sys/wintypes.h"

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    std::int64_t QuadPart;
};

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD timeGetTime();
DWORD GetTickCount();
void Sleep(DWORD milliseconds);
