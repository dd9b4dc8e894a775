/*
 * OutputDebugStringA writes its text to standard error only while the test switch set by
 * SendDebugOutputToStandardError is on or IsDebuggerPresent finds a tracer in /proc/self/status.
 */
#include "platform/sys/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool g_always = false;

} // namespace

BOOL IsDebuggerPresent() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return FALSE;
    }
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // Only the first TracerPid line counts; an unreadable status file or a missing line reads
        // as no tracer.
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0 ? TRUE : FALSE;
}

void OutputDebugStringA(const char* text) {
    if (text != nullptr && (g_always || IsDebuggerPresent())) {
        std::fputs(text, stderr);
    }
}

namespace platform {

void SendDebugOutputToStandardError(bool always) {
    g_always = always;
}

} // namespace platform
