/*
 * Registers one link handler per command name, which looks the command up again on every message
 * and splits the text at its first space into a word and the rest.
 */
#include "core/debug_connection_commands.h"

#include "core/debug_command.h"
#include "core/debug_connection.h"

#include <cstring>
#include <string>

namespace core {

void ServeDebugCommand(DebugConnection& link, const char* name) {
    link.SetHandler(name, [command = std::string(name)](const char* /*word*/, const char* arguments) {
        const debug::DebugCommandHandler handler = debug::FindDebugCommand(command.c_str());
        if (handler == nullptr) {
            return;
        }
        // With no space the whole text is the word and the rest is empty: "on" gives ("on", "").
        const char* space = std::strchr(arguments, ' ');
        const std::string word = space != nullptr ? std::string(arguments, space) : std::string(arguments);
        handler(word.c_str(), space != nullptr ? space + 1 : "");
    });
}

} // namespace core
