#pragma once
// Shape types select one of ten lists in the shape, sound, logic and renderer tables of an
// object type; a level file's object record gives each object its shape type (and a variant
// index, the entry inside that list).

namespace game::ingame::objects {

constexpr int kShapeTypeCount = 10;

constexpr bool IsShapeType(int type) {
    return type >= 0 && type < kShapeTypeCount;
}

} // namespace game::ingame::objects
