#pragma once
// One trace channel: a narrow text stream into "trace.log" (channel 0) or "trace<n>.log"
// (channel n). The file opens at the first write and stays open; a failed open drops that
// write and is tried again on the next. Every write is also sent to the debug link, if any, and
// copied to standard error while the channel echoes (an error report of the game's own). The
// writes of an error report reach the file at once; the rest may wait in the file's buffer.

#include "core/text_stream.h"

#include <cstdint>
#include <cstdio>

namespace core::debug {

class TraceOutput : public stream::TextOutputBase {
public:
    TraceOutput() = default;
    ~TraceOutput() override;

    int GetCharKind() override { return stream::kCharNarrow; }
    void WriteRaw(const void* text, int count) override;

    void Close();
    // True when the last byte written ended a line (and before anything was written).
    bool LineEnded() const { return m_lineEnded; }
    std::uint32_t Index() const { return m_index; }
    void SetIndex(std::uint32_t index) { m_index = index; }
    // Whether the writes of the current statement also go to standard error.
    void SetEcho(bool echo) { m_echo = echo; }
    // Whether the writes of the current statement are flushed to the file as they are made.
    void SetFlush(bool flush) { m_flush = flush; }

private:
    std::FILE* m_file = nullptr;
    bool m_lineEnded = true;
    std::uint32_t m_index = 0;
    bool m_echo = false;
    bool m_flush = false;
};

} // namespace core::debug
