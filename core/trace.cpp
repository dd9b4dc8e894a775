/*
 * Exposes the one Trace instance through free functions and registers the "trace" debug command at
 * static initialisation.
 */
#include "core/trace.h"

#include "core/debug_command.h"
#include "core/trace_state.h"

namespace core::debug {
namespace {

// The "trace" command is there from static initialisation on; start-up removes it again.
const bool g_traceCommandRegistered = RegisterDebugCommand("trace", &TraceCommand);

} // namespace

// Besides answering, this selects the channel that the next TraceBegin writes to, so it must come
// before TraceBegin.
bool IsTraceEnabled(const char* id) {
    return Trace::Instance().IsEnabled(id);
}

stream::TextOutputBase& TraceBegin(const char* id, int level) {
    return Trace::Instance().Begin(id, level);
}

void CloseTraceOutputs() {
    Trace::Instance().CloseOutputs();
}

void SetTraceEnabled(bool enabled) {
    Trace::Instance().SetEnabled(enabled);
}

void AddTracePattern(const char* text, bool on, std::uint32_t channel) {
    Trace::Instance().AddPattern(text, on, channel);
}

void ClearTracePatterns() {
    Trace::Instance().ClearPatterns();
}

void EnableErrorReports() {
    // The pattern goes to channel 0, and echo applies to statements begun at level 2.
    Trace::Instance().AddPattern(kTraceIdError, true, 0);
    Trace::Instance().SetErrorEcho(true);
}

bool TraceCommand(const char* word, const char* args) {
    return Trace::Instance().Command(word, args);
}

} // namespace core::debug
