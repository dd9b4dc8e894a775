/*
 * Turns a transition's progress value into a button offset, a scale and a background alpha, and
 * picks the effect for a keyword.
 */
#include "menus/transition_effect.h"

#include <cmath>

namespace menusystem {

void ShrinkEffect::Apply(float value) {
    if (alphaFlag != 0) {
        alpha = value;
    }
    scale = value;
}

void FadeEffect::Apply(float value) {
    // Example: value 0.25 gives alpha 0.25 for an in-fade and 0.75 for an out-fade.
    alpha = alphaFlag != 0 ? value : 1.0f - value;
}

MoveEffect::MoveEffect(float angle) : TransitionEffect(kMove, true) {
    const float a = angle + 1.5707964f;
    directionX = std::cos(a);
    directionY = std::sin(a);
}

void MoveEffect::Apply(float value) {
    alpha = value;
    // At value 1 the offset is 0; at value 0 it is the full 256 pixels along the direction.
    const float q = 1.0f - value;
    offsetX = TruncateToInt(directionX * q * 256.0f);
    offsetY = TruncateToInt(q * directionY * 256.0f);
}

std::unique_ptr<TransitionEffect> MakeTransitionEffect(const std::string& keyword, bool incoming,
                                                       bool forButton) {
    if (keyword == "fade") {
        return std::make_unique<FadeEffect>(incoming);
    }
    if (!forButton) {
        return nullptr;
    }
    if (keyword == "shrink") {
        return std::make_unique<ShrinkEffect>();
    }
    if (keyword == "move") {
        return std::make_unique<MoveEffect>(kMenuMoveAngle);
    }
    return nullptr;
}

} // namespace menusystem
