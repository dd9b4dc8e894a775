/*
 * Installs the game's resource table, then runs WinMain with this module's handle.
 */
#include "app/application.h"
#include "app/resources.h"

int main() {
    platform::SetModuleResources(&GameResources());
    return WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
}
