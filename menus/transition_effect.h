#pragma once
// Transition effects: they animate buttons and menu backgrounds while a page comes in or goes
// out. Apply gets a value that rises from 0 to 1 for an in-effect and falls from 1 to 0 for an
// out-effect over the 0.25 s of a transition. Buttons read the offset and the scale, the menu
// background reads the alpha.

#include "core/int_range.h"

#include <cstdint>
#include <memory>
#include <string>

namespace menusystem {

class TransitionEffect {
public:
    enum Kind : std::uint32_t { kShrink = 0, kMove = 1, kFade = 2 };

    explicit TransitionEffect(std::uint32_t effectKind, bool alphaFollows)
        : kind(effectKind), alphaFlag(alphaFollows ? 1 : 0) {}
    virtual ~TransitionEffect() = default;
    TransitionEffect(const TransitionEffect&) = delete;
    TransitionEffect& operator=(const TransitionEffect&) = delete;

    virtual void Apply(float value) { (void)value; }

    std::uint32_t kind;
    // Displacement in design pixels added to a button's rectangle.
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    // Opacity factor of the menu background.
    float alpha = 1.0f;
    // Size factor of a button's rectangle about its centre.
    float scale = 1.0f;
    // Shrink and move: the alpha follows the value. Fade: set for the in-fade, clear for the out-fade.
    std::uint8_t alphaFlag;
};

class ShrinkEffect : public TransitionEffect {
public:
    ShrinkEffect() : TransitionEffect(kShrink, true) {}
    // alpha := value (flag set); scale := value.
    void Apply(float value) override;
};

class FadeEffect : public TransitionEffect {
public:
    explicit FadeEffect(bool alphaFollows) : TransitionEffect(kFade, alphaFollows) {}
    // alpha := value with the flag set, else 1 - value.
    void Apply(float value) override;
};

class MoveEffect : public TransitionEffect {
public:
    // The angle is taken in radians after a quarter turn is added: the direction is
    // (cos a, sin a) with a = angle + pi/2.
    explicit MoveEffect(float angle);
    // alpha := value; offset := truncate(direction * (1 - value) * distance).
    void Apply(float value) override;

    std::int32_t distance = 256;
    float directionX = 0.0f;
    float directionY = 0.0f;
};

// The angle every move effect of a menu is made with.
constexpr float kMenuMoveAngle = 180.0f;

// The in- or out-effect of a transition keyword ("shrink", "move", "fade"); null for any other
// word, and for "shrink" and "move" unless made for a button.
std::unique_ptr<TransitionEffect> MakeTransitionEffect(const std::string& keyword, bool incoming,
                                                       bool forButton);

using core::TruncateToInt;

} // namespace menusystem
