/*
 * Keeps debug commands in a singly linked list of heap nodes, newest first. Each node owns a copy
 * of its name, so registering an existing name shadows the older entry for FindDebugCommand until
 * the newer one is unregistered.
 */
#include "core/debug_command.h"

#include <cstring>
#include <string>

namespace core::debug {
namespace {

struct DebugCommand {
    DebugCommand* next;
    std::string name;
    DebugCommandHandler handler;
};

DebugCommand*& Head() {
    static DebugCommand* head = nullptr;
    return head;
}

} // namespace

bool RegisterDebugCommand(const char* name, DebugCommandHandler handler) {
    // A null name is stored as the empty string.
    Head() = new DebugCommand{Head(), name != nullptr ? name : "", handler};
    return true;
}

void UnregisterDebugCommand(const char* name) {
    if (name == nullptr) {
        return;
    }
    // Walks the links themselves, so unlinking the head needs no special case.
    for (DebugCommand** link = &Head(); *link != nullptr; link = &(*link)->next) {
        if ((*link)->name == name) {
            DebugCommand* gone = *link;
            *link = gone->next;
            delete gone;
            return;
        }
    }
}

DebugCommandHandler FindDebugCommand(const char* name) {
    // A null name finds nothing.
    for (const DebugCommand* c = Head(); c != nullptr && name != nullptr; c = c->next) {
        if (c->name == name) {
            return c->handler;
        }
    }
    return nullptr;
}

} // namespace core::debug
