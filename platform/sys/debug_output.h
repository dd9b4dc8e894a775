#pragma once
// The debugger output channel. On Windows its text reaches an attached debugger and nobody else;
// here it goes to standard error while a debugger (or another tracer, such as strace) is attached
// to the process, and nowhere otherwise, so that a player's terminal shows only the game's
// warnings and errors.

#include "platform/sys/wintypes.h"

void OutputDebugStringA(const char* text);
// True while a tracer is attached (the TracerPid of /proc/self/status is not 0).
BOOL IsDebuggerPresent();

namespace platform {

// Tests: the debugger output goes to standard error also without a debugger (true), or only with
// one again (false).
void SendDebugOutputToStandardError(bool always);

} // namespace platform
