#include "game/objects/player_hud.h"

namespace game::ingame::objects {

// The game session connects these to its in-game menu (InGameMenu::ShowExtraLife and
// InGameMenu::GetSpecialIconPlace through g_gameSession). Until then there is no display.
void ShowExtraLifeOnHud() {}

bool GetSpecialIconHudPlace(std::int32_t&, std::int32_t&) {
    return false;
}

} // namespace game::ingame::objects
