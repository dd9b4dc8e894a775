#pragma once
// The one fatal-error exit: writes a crash report into the trace log, closes the trace files,
// shows the message in a message box ("Crash"; standard error when there is no display) and
// ends the process with exit code 666. The message is formatted printf-style and cut at 499
// characters.

namespace core::debug {

[[noreturn]] void Crash(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace core::debug
