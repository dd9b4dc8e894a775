/*
 * Routes events to the global application's listener, looked up anew on every call.
 */
#include "menus/menu_events.h"

#include "app/application.h"
#include "menus/msg_listener.h"

namespace menusystem {

void SendEvent(std::uint32_t eventCode, std::uint32_t controlId, CControl* control) {
    if (g_app != nullptr && g_app->inputListener != nullptr) {
        g_app->inputListener->OnEvent(eventCode, controlId, control);
    }
}

} // namespace menusystem
