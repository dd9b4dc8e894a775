#pragma once
// Serving the debug commands (core/debug_command.h) over the debug link.

namespace core {

class DebugConnection;

// Makes the link hand messages "name word rest" to the debug command registered as name, as
// handler(word, rest); "trace on 2 level*" becomes the "trace" command's ("on", "2 level*").
// The command is looked up when a message arrives, so an unregistered command is not called.
void ServeDebugCommand(DebugConnection& link, const char* name);

} // namespace core
