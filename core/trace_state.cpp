/*
 * Implements the trace state: pattern filtering with a cache keyed by id, channel selection, line
 * handling in Begin and the "trace" debug command. IsEnabled both answers for an id and stores the
 * chosen channel in m_selected, which the following Begin uses, so the two must be called in that
 * order. Every change to the patterns clears the cache so that no cached answer outlives them.
 */
#include "core/trace_state.h"

#include "core/print_formatter.h"
#include "core/wildcard.h"

#include <cstring>

namespace core::debug {
namespace {

constexpr const char* kHelp =
    "trace commands:\n\nenable (0|1)\n\tglobally enable/disable tracing\nclear\n\tclear list of traced IDs "
    "(leaves "
    "only '#*' enabled)\non [index, 0..99] (pattern)\n\tadd pattern to 'on' list (enables tracing of "
    "IDs)\n\tif "
    "specified index defines into which trace file to write to\noff (pattern)\n\tadd pattern to 'off' list; "
    "last "
    "pattern matched 'wins'\nobj_on $hex-addr\nobj_on name\n\tenable tracing for the given object\nobj_off "
    "$hex-addr\nobj_off name\n\tdisable tracing for the given object\n";

// The part of an id that patterns see: after the last path separator, up to the first '.'.
void MatchName(const char* id, const char** name, std::size_t* length) {
    // For ".\\filesys.cpp" the start moves past the backslash and the name is "filesys", length 7;
    // an id with no '.' keeps everything after the last separator.
    const char* start = id;
    for (const char* p = id; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') {
            start = p + 1;
        }
    }
    const char* dot = std::strchr(start, '.');
    *name = start;
    *length = dot != nullptr ? static_cast<std::size_t>(dot - start) : std::strlen(start);
}

// Reads the channel index of "on": digits accumulate, spaces and tabs are skipped, anything
// else ends it. Returns where the pattern begins.
const char* ReadChannel(const char* args, std::uint32_t* channel) {
    std::uint32_t value = 0;
    for (; *args != '\0'; ++args) {
        if (*args >= '0' && *args <= '9') {
            // For "12 net*" the digits give 12, the space is skipped and 'n' stops the loop, so
            // the pattern is "net*"; digits after a space still add up, so "1 2 x" gives 12.
            value = value * 10u + static_cast<std::uint32_t>(*args - '0');
        } else if (*args != ' ' && *args != '\t') {
            break;
        }
    }
    *channel = value;
    return args;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

Trace::Trace() {
    for (int i = 0; i < kChannelCount; ++i) {
        m_channels[i].SetIndex(static_cast<std::uint32_t>(i));
    }
}

Trace& Trace::Instance() {
    static Trace trace;
    return trace;
}

bool Trace::IsEnabled(const char* id) {
    if (!m_enabled || id == nullptr) {
        return false;
    }
    // The cache is keyed by the id's address, so two literals with the same text are looked up and
    // stored separately.
    if (auto it = m_cache.find(id); it != m_cache.end()) {
        m_selected = it->second.channel;
        return it->second.answer;
    }
    const char* name = nullptr;
    std::size_t length = 0;
    MatchName(id, &name, &length);
    const bool objectId = length > 0 && name[0] == '@';
    bool answer = false;
    // Patterns are tried in order and the last one that matches decides the answer and the
    // channel; with no match the answer is false.
    for (const TracePattern& pattern : m_patterns) {
        // Object ids and object patterns only meet each other.
        if (objectId != (pattern.text[0] == '@')) {
            continue;
        }
        if (WildcardMatch(name, length, pattern.text.c_str())) {
            answer = pattern.on;
            m_selected = pattern.channel;
        }
    }
    m_cache[id] = CacheEntry{answer, m_selected};
    return answer;
}

stream::TextOutputBase& Trace::Begin(const char* id, int level) {
    // A line still open in the previous channel is ended when a new id starts or at levels 1 and
    // 2; m_current is null before the first Begin and after CloseOutputs, which skips this.
    if ((id != m_lastId || level == 1 || level == 2) && m_current != nullptr && !m_current->LineEnded()) {
        m_current->Write("\n", 1, stream::kCharNarrow);
    }
    m_lastId = id;
    // Channels beyond 99, which "on" can give, fall back to channel 0.
    if (m_selected >= static_cast<std::uint32_t>(kChannelCount)) {
        m_selected = 0;
    }
    m_current = &m_channels[m_selected];
    m_current->SetIndex(m_selected);
    m_current->SetEcho(m_errorEcho && level == 2);
    // An error report is in the file as soon as it is on standard error, even if the game is
    // killed before it closes its trace.
    m_current->SetFlush(level == 2);
    return *m_current;
}

void Trace::CloseOutputs() {
    for (TraceOutput& channel : m_channels) {
        channel.Close();
    }
    // Forgetting the current channel keeps the next Begin from writing a line end into a file that
    // will be reopened empty.
    m_current = nullptr;
}

void Trace::AddPattern(const char* text, bool on, std::uint32_t channel) {
    const std::string key = text != nullptr ? text : "";
    for (TracePattern& pattern : m_patterns) {
        if (pattern.text == key) {
            // A pattern with the same text and on flag is left as it is, even when a different
            // channel is asked for.
            if (pattern.on == on) {
                return;
            }
            pattern.on = on;
            pattern.channel = channel;
            m_cache.clear();
            return;
        }
    }
    m_patterns.push_back(TracePattern{key, on, channel});
    m_cache.clear();
}

void Trace::ClearPatterns() {
    m_patterns.clear();
    m_cache.clear();
    AddPattern("#*", true, 0);
}

bool Trace::Command(const char* word, const char* args) {
    if (word == nullptr) {
        return false;
    }
    args = args != nullptr ? args : "";
    const std::string w = word;
    if (w == "?") {
        Begin("#sys", 3) << stream::NewPrintFormatter(nullptr, 0) << kHelp << stream::End;
    } else if (w == "enable") {
        // Only an argument starting with '0' switches tracing off; an empty argument switches it
        // on.
        SetEnabled(args[0] != '0');
    } else if (w == "clear") {
        ClearPatterns();
    } else if (w == "on") {
        std::uint32_t channel = 0;
        const char* pattern = ReadChannel(args, &channel);
        AddPattern(pattern, true, channel);
    } else if (w == "off") {
        AddPattern(args, false, 0);
    } else if (w == "obj_on" || w == "obj_off") {
        SwitchObject(args, w == "obj_on");
    } else {
        return false;
    }
    return true;
}

void Trace::SwitchObject(const char* args, bool on) {
    const void* object = nullptr;
    if (args[0] == '$') {
        std::uintptr_t address = 0;
        // For "$1f" the hex digits give address 0x1f; the first non-hex character ends the number.
        for (const char* p = args + 1; HexDigit(*p) >= 0; ++p) {
            address = (address << 4) | static_cast<std::uintptr_t>(HexDigit(*p));
        }
        object = reinterpret_cast<const void*>(address);
    } else if (auto it = m_objectNames.find(args); it != m_objectNames.end()) {
        object = it->second;
    } else {
        return;
    }
    if (on) {
        m_objectsOn.insert(object);
    } else {
        m_objectsOn.erase(object);
    }
}

} // namespace core::debug
