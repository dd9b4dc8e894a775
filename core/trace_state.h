#pragma once
// The state of the trace facility: the enable flag, the filter patterns with their cache, the
// 100 channels and the object switches. The free functions of core/trace.h work on the one
// instance of the program; tests make their own.

#include "core/text_stream.h"
#include "core/trace_output.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace core::debug {

struct TracePattern {
    std::string text; // '*' and '?' wildcards
    bool on;
    std::uint32_t channel;
};

class Trace {
public:
    using TraceOutput = core::debug::TraceOutput;
    static constexpr int kChannelCount = 100;

    Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // The program's trace facility.
    static Trace& Instance();

    bool IsEnabled(const char* id);
    stream::TextOutputBase& Begin(const char* id, int level);
    void CloseOutputs();
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // Statements begun at error level (2) are copied to standard error as well.
    void SetErrorEcho(bool echo) { m_errorEcho = echo; }
    void AddPattern(const char* text, bool on, std::uint32_t channel);
    void ClearPatterns();
    // The "trace" debug command.
    bool Command(const char* word, const char* args);

    const std::vector<TracePattern>& Patterns() const { return m_patterns; }
    std::uint32_t SelectedChannel() const { return m_selected; }
    // Objects switched on by "obj_on"; names for them come from NameObject.
    bool IsObjectOn(const void* object) const { return m_objectsOn.count(object) != 0; }
    void NameObject(const std::string& name, const void* object) { m_objectNames[name] = object; }

private:
    struct CacheEntry {
        bool answer;
        std::uint32_t channel;
    };

    void SwitchObject(const char* args, bool on);

    bool m_enabled = true;
    bool m_errorEcho = false;
    TraceOutput* m_current = nullptr;
    const char* m_lastId = nullptr;
    std::uint32_t m_selected = 0;
    std::vector<TracePattern> m_patterns;
    std::unordered_map<const char*, CacheEntry> m_cache;
    TraceOutput m_channels[kChannelCount];
    std::set<const void*> m_objectsOn;
    std::map<std::string, const void*> m_objectNames;
};

} // namespace core::debug
