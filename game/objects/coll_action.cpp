/*
 * Turns collision words into codes by exact comparison with kCollActionWords and the two
 * sub-action words; a null or unknown word falls back to bounce or to none.
 */
#include "game/objects/coll_action.h"

#include <cstring>

namespace game::ingame::objects {

const char* const kCollActionWords[kCollActionCount] = {
    "bounce", "destroy", "slippery", "sticky", "boost",    "oneway", "levelend", "breakable", "violence",
    "bumper", "stopper", "teleport", "memory", "shotdead", "switch", "move",     "nothing",
};

std::int32_t ParseCollAction(const char* word) {
    if (word == nullptr) {
        return kCollBounce;
    }
    // The index in kCollActionWords is the code, so the table must stay in enum order.
    for (int code = 0; code < kCollActionCount; ++code) {
        if (std::strcmp(word, kCollActionWords[code]) == 0) {
            return code;
        }
    }
    return kCollBounce;
}

std::int32_t ParseCollSubAction(const char* word) {
    if (word == nullptr) {
        return kCollSubNone;
    }
    if (std::strcmp(word, "switch") == 0) {
        return kCollSubSwitch;
    }
    return std::strcmp(word, "crate") == 0 ? kCollSubCrate : kCollSubNone;
}

} // namespace game::ingame::objects
