/*
 * Formats the message into a fixed 500-byte buffer, then writes it to the trace before closing the
 * trace outputs, so the report is in the log before the message box waits. It ends the process
 * with std::_Exit, which skips static destructors and atexit handlers.
 */
#include "core/crash.h"

#include "core/trace.h"
#include "platform/win/message_box.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace core::debug {

void Crash(const char* format, ...) {
    char message[500] = "";
    // A null format leaves the message empty.
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    TraceBegin(kTraceIdSystem, kTraceLevelSystem)
        << stream::NewPrintFormatter(nullptr, 0)
        << "----------------------------------------------------------------------\nCRASH:\n%s\n"
        << message << stream::End;
    CloseTraceOutputs();
    MessageBoxA(nullptr, message, "Crash", MB_OK);
    std::_Exit(666);
}

} // namespace core::debug
