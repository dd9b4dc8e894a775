#pragma once
// What the player's craft asks of the heads-up display. The display is the game session's in-game
// menu, reached through the session's global pointer while a session exists; these two calls are
// the only place the player touches it. Without a session (or without the display's elements) the
// extra life is still counted and the special icon sits at its default place.

#include <cstdint>

namespace game::ingame::objects {

// Where the special icon sits on screen when the display has no "id_sptfig" element.
constexpr std::int32_t kSpecialIconDefaultX = 64;
constexpr std::int32_t kSpecialIconDefaultY = 164;

// Shows the display's "id_extralife" sign and starts its blink; nothing without a display.
void ShowExtraLifeOnHud();
// The screen place of the display's "id_sptfig" element; false (x and y untouched) without a
// display or the element.
bool GetSpecialIconHudPlace(std::int32_t& x, std::int32_t& y);

} // namespace game::ingame::objects
