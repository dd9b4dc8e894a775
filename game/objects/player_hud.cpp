#include "game/objects/player_hud.h"

#include "game/game_session.h"
#include "game/ingame_menu.h"

namespace game::ingame::objects {

namespace {

// The heads-up display while a level of the session runs, else null.
InGameMenu* Hud() {
    return g_gameSession != nullptr ? g_gameSession->GetInGameMenu() : nullptr;
}

} // namespace

void ShowExtraLifeOnHud() {
    if (InGameMenu* hud = Hud()) {
        hud->ShowExtraLife();
    }
}

bool GetSpecialIconHudPlace(std::int32_t& x, std::int32_t& y) {
    InGameMenu* hud = Hud();
    return hud != nullptr && hud->GetSpecialIconPlace(x, y);
}

} // namespace game::ingame::objects
