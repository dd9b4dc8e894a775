#pragma once
// What a touch does to the object touched: the words of the `collAction` and `collActionShot`
// attributes of a `shape` element of "objects.xml", and of `collSubAction`. Words compare exactly
// (case-sensitive); any other word, and an absent attribute, give the first code.

#include <cstdint>

namespace game::ingame::objects {

enum CollAction : std::int32_t {
    kCollBounce = 0,    // "bounce"
    kCollDestroy = 1,   // "destroy": pick-ups and specials
    kCollSlippery = 2,  // "slippery"
    kCollSticky = 3,    // "sticky"
    kCollBoost = 4,     // "boost"
    kCollOneway = 5,    // "oneway"
    kCollLevelEnd = 6,  // "levelend"
    kCollBreakable = 7, // "breakable"
    kCollViolence = 8,  // "violence"
    kCollBumper = 9,    // "bumper"
    kCollStopper = 10,  // "stopper"
    kCollTeleport = 11, // "teleport"
    kCollMemory = 12,   // "memory"
    kCollShotDead = 13, // "shotdead"
    kCollSwitch = 14,   // "switch"
    kCollMove = 15,     // "move"
    kCollNothing = 16,  // "nothing"
};
constexpr int kCollActionCount = 17;

enum CollSubAction : std::int32_t {
    kCollSubNone = 0,
    kCollSubCrate = 1,  // "crate"
    kCollSubSwitch = 2, // "switch"
};

// The word of each CollAction, in code order.
extern const char* const kCollActionWords[kCollActionCount];

// The code of a collAction word; 0 (bounce) for any other text and for null.
std::int32_t ParseCollAction(const char* word);
// "switch" 2, "crate" 1, anything else 0.
std::int32_t ParseCollSubAction(const char* word);

} // namespace game::ingame::objects
