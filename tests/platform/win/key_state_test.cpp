// GetKeyState's view of the keyboard, as the key messages leave the queue.

#include "platform/win/key_state.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"

#include <gtest/gtest.h>

namespace {

// A first press has a repeat count of 1 and bits 30 and 31 clear. A repeat sets bit 30 (already
// down), and a release sets both.
constexpr LPARAM kPress = 1;
constexpr LPARAM kRepeat = 1 | KF_REPEAT_BIT;
constexpr LPARAM kRelease = 1 | KF_REPEAT_BIT | KF_UP_BIT;

bool Down(const platform::KeyboardState& keys, int vk) {
    // Get gives a negative value while the key is down. Its lowest bit is the toggle.
    return keys.Get(vk) < 0;
}
bool Toggled(const platform::KeyboardState& keys, int vk) {
    return (keys.Get(vk) & 1) != 0;
}

// Only a fresh press flips the toggle: the repeat, with bit 30 set, leaves it alone, and so does
// the release. The second press and release turn it off.
TEST(KeyboardState, PressesToggleRepeatsDoNot) {
    platform::KeyboardState keys;
    keys.Apply(WM_KEYDOWN, VK_SCROLL, kPress);
    EXPECT_TRUE(Down(keys, VK_SCROLL));
    EXPECT_TRUE(Toggled(keys, VK_SCROLL));
    keys.Apply(WM_KEYDOWN, VK_SCROLL, kRepeat);
    EXPECT_TRUE(Toggled(keys, VK_SCROLL));
    keys.Apply(WM_KEYUP, VK_SCROLL, kRelease);
    EXPECT_FALSE(Down(keys, VK_SCROLL));
    EXPECT_TRUE(Toggled(keys, VK_SCROLL));
    keys.Apply(WM_KEYDOWN, VK_SCROLL, kPress);
    keys.Apply(WM_KEYUP, VK_SCROLL, kRelease);
    EXPECT_FALSE(Toggled(keys, VK_SCROLL));
}

TEST(KeyboardState, SystemKeysCountToo) {
    platform::KeyboardState keys;
    // With no extended bit, the Alt press also sets the left-hand VK_LMENU.
    keys.Apply(WM_SYSKEYDOWN, VK_MENU, kPress | KF_ALTDOWN_BIT);
    EXPECT_TRUE(Down(keys, VK_MENU));
    EXPECT_TRUE(Down(keys, VK_LMENU));
    keys.Apply(WM_SYSKEYUP, VK_MENU, kRelease);
    EXPECT_FALSE(Down(keys, VK_MENU));
    EXPECT_FALSE(Down(keys, VK_LMENU));
}

TEST(KeyboardState, ModifiersAlsoSetTheirSide) {
    platform::KeyboardState keys;
    // Scan code 0x36 is right Shift (left is 0x2A), so only VK_RSHIFT goes down with VK_SHIFT. For
    // Control, the extended bit picks the right-hand key.
    keys.Apply(WM_KEYDOWN, VK_SHIFT, kPress | (0x36 << 16));
    EXPECT_TRUE(Down(keys, VK_SHIFT));
    EXPECT_TRUE(Down(keys, VK_RSHIFT));
    EXPECT_FALSE(Down(keys, VK_LSHIFT));
    keys.Apply(WM_KEYDOWN, VK_CONTROL, kPress | (0x1D << 16) | KF_EXTENDED_BIT);
    EXPECT_TRUE(Down(keys, VK_RCONTROL));
    EXPECT_FALSE(Down(keys, VK_LCONTROL));
}

TEST(KeyboardState, DoubledModifierStaysDownWhileEitherKeyIs) {
    struct Twins {
        int generic;
        LPARAM left;
        LPARAM right;
        UINT down;
        UINT up;
    } const cases[] = {
        {VK_SHIFT, 0x2A << 16, 0x36 << 16, WM_KEYDOWN, WM_KEYUP},
        {VK_CONTROL, 0x1D << 16, (0x1D << 16) | KF_EXTENDED_BIT, WM_KEYDOWN, WM_KEYUP},
        {VK_MENU, 0x38 << 16, (0x38 << 16) | KF_EXTENDED_BIT, WM_SYSKEYDOWN, WM_SYSKEYUP},
    };
    // The generic key stays down until both sides are released, whichever is released first. The
    // keyboard object is reused for the second order, so the first half must also leave it all up.
    for (const Twins& c : cases) {
        platform::KeyboardState keys;
        keys.Apply(c.down, static_cast<WPARAM>(c.generic), kPress | c.left);
        keys.Apply(c.down, static_cast<WPARAM>(c.generic), kPress | c.right);
        keys.Apply(c.up, static_cast<WPARAM>(c.generic), kRelease | c.right);
        EXPECT_TRUE(Down(keys, c.generic)) << c.generic;
        keys.Apply(c.up, static_cast<WPARAM>(c.generic), kRelease | c.left);
        EXPECT_FALSE(Down(keys, c.generic)) << c.generic;
        // The other order, ending on the right-hand key.
        keys.Apply(c.down, static_cast<WPARAM>(c.generic), kPress | c.right);
        keys.Apply(c.down, static_cast<WPARAM>(c.generic), kPress | c.left);
        keys.Apply(c.up, static_cast<WPARAM>(c.generic), kRelease | c.left);
        EXPECT_TRUE(Down(keys, c.generic)) << c.generic;
        keys.Apply(c.up, static_cast<WPARAM>(c.generic), kRelease | c.right);
        EXPECT_FALSE(Down(keys, c.generic)) << c.generic;
    }
}

// A character message, key 0 and a key past 255 all leave every entry of the table at zero.
TEST(KeyboardState, OtherMessagesAndKeyZeroChangeNothing) {
    platform::KeyboardState keys;
    keys.Apply(WM_CHAR, 'A', kPress);
    keys.Apply(WM_KEYDOWN, 0, kPress);
    keys.Apply(WM_KEYDOWN, 0x1FF, kPress);
    for (int vk = 0; vk < 256; ++vk) {
        EXPECT_EQ(keys.Get(vk), 0) << vk;
    }
}

} // namespace
