#pragma once
// The diagnostic log. A trace statement names its origin with an id, a string literal that is
// either a source file (".\\filesys.cpp") or a tag ("#err" for error reports, "#sys" for the
// crash report). The filter, a list of wildcard patterns, decides which ids are written and
// into which of 100 channels: channel 0 writes "trace.log", channel n "trace<n>.log", in the
// current directory. The answer is cached by the id's address, so pass the same literal.
//
// The usual statement:
//
//     core::debug::TracePrint(".\\filesys.cpp", 0, "FileSys init:%s%s\n", ast, file);
//     core::debug::TraceError("display.dx: texture %g could not be uploaded\n", guid);
//
// which is short for
//
//     if (core::debug::IsTraceEnabled(id)) {
//         core::debug::TraceBegin(id, level) << core::stream::NewPrintFormatter(nullptr, 0)
//                                            << format << arg1 << arg2 << core::stream::End;
//     }
//
// Arguments are anything the stream operators of core/text_stream.h take: texts, integers,
// doubles, Guids.

#include "core/print_formatter.h"
#include "core/text_stream.h"

#include <cstdint>

namespace core::debug {

constexpr int kTraceChannelCount = 100;

// Levels of TraceBegin: 0 ordinary; 1 and 2 start a fresh line (2 with "#err"); 3 with "#sys".
constexpr int kTraceLevelNormal = 0;
constexpr int kTraceLevelLine = 1;
constexpr int kTraceLevelError = 2;
constexpr int kTraceLevelSystem = 3;

constexpr const char* kTraceIdError = "#err";
constexpr const char* kTraceIdSystem = "#sys";

// Does the filter let statements with this id through? Also selects the channel they go to.
bool IsTraceEnabled(const char* id);
// Starts a statement: ends an open line when the id changed or the level is 1 or 2, and
// returns the selected channel. Does not ask the filter.
stream::TextOutputBase& TraceBegin(const char* id, int level);
// Closes every channel's file; the next write opens it afresh.
void CloseTraceOutputs();
void SetTraceEnabled(bool enabled);
// Adds a pattern, or changes the on flag and channel of the pattern with exactly this text.
void AddTracePattern(const char* text, bool on, std::uint32_t channel);
// Leaves only "#*" switched on, on channel 0.
void ClearTracePatterns();
// What the game turns on first thing, so that errors that cost the player something (a save that
// failed, content that cannot be read) are seen: "#err" switched on into channel 0 ("trace.log"),
// and every statement at error level copied to standard error as well. Without it the pattern
// list starts empty and nothing but a crash report is written.
void EnableErrorReports();
// The "trace" debug command: words "?", "enable", "clear", "on", "off", "obj_on", "obj_off".
// Returns false for any other word.
bool TraceCommand(const char* word, const char* args);

// A formatted trace statement when the filter lets id through.
template <typename... Args>
void TracePrint(const char* id, int level, const char* format, const Args&... args) {
    if (!IsTraceEnabled(id)) {
        return;
    }
    stream::TextOutputBase& out = TraceBegin(id, level);
    out << stream::NewPrintFormatter(nullptr, 0) << format;
    ((out << args), ...);
    out << stream::End;
}

// An error report: id "#err", level 2.
template <typename... Args> void TraceError(const char* format, const Args&... args) {
    TracePrint(kTraceIdError, kTraceLevelError, format, args...);
}

} // namespace core::debug
