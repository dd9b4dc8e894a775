#pragma once
// The list of debug commands. Handlers take the command word and its argument text and say
// whether they handled it. Commands arrive through the debug link.

namespace core::debug {

using DebugCommandHandler = bool (*)(const char* word, const char* args);

// Adds the command at the head of the list; the name is copied. Returns true.
bool RegisterDebugCommand(const char* name, DebugCommandHandler handler);
// Removes the first command of that name; an unknown name does nothing.
void UnregisterDebugCommand(const char* name);
// The handler of the first command of that name, or null.
DebugCommandHandler FindDebugCommand(const char* name);

} // namespace core::debug
