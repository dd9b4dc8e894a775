/*
 * Implements one trace channel's sink: the file is opened on demand under a name built from the
 * channel index, and writes are mirrored to standard error and the debug link as the flags say.
 */
#include "core/trace_output.h"

#include "core/debug_connection.h"

namespace core::debug {

TraceOutput::~TraceOutput() {
    Close();
}

void TraceOutput::Close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void TraceOutput::WriteRaw(const void* text, int count) {
    if (m_file == nullptr) {
        char name[100];
        if (m_index == 0) {
            std::snprintf(name, sizeof name, "trace.log");
        } else {
            std::snprintf(name, sizeof name, "trace%u.log", m_index);
        }
        // Mode "w" empties an existing file, so each open, including the first after Close, starts
        // the file afresh; index 7 gives "trace7.log".
        m_file = std::fopen(name, "w");
    }
    if (m_file != nullptr && count >= 1) {
        std::fwrite(text, 1, static_cast<std::size_t>(count), m_file);
        // Only the last byte of each write decides; Trace::Begin reads this to end an open line.
        m_lineEnded = static_cast<const char*>(text)[count - 1] == '\n';
        if (m_flush) {
            std::fflush(m_file);
        }
    }
    if (m_echo && count >= 1) {
        std::fwrite(text, 1, static_cast<std::size_t>(count), stderr);
    }
    if (DebugConnection* link = GetDebugConnection(); link != nullptr && count >= 0) {
        DebugConnectionSend(link, "!log", text, static_cast<std::size_t>(count));
    }
}

} // namespace core::debug
