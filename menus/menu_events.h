#pragma once
// Menu identifiers and the event codes that controls and menus report to the application's
// listener (MsgListener::OnEvent). The codes are the whole vocabulary of the controls.

#include <cstdint>

namespace menusystem {

// Crc32String of the menu's name in "menu.xml".
using MenuId = std::uint32_t;

constexpr std::uint32_t EventButtonClicked = 0x101;
constexpr std::uint32_t EventComboSelectionChanged = 0x201;
constexpr std::uint32_t EventRadioChanged = 0x301;
constexpr std::uint32_t EventCheckBoxChanged = 0x401;
constexpr std::uint32_t EventSliderValueChanged = 0x501;
constexpr std::uint32_t EventEditString = 0x601;
constexpr std::uint32_t EventEditChanged = 0x602;
constexpr std::uint32_t EventListDoubleClick = 0x701;
constexpr std::uint32_t EventListSelection = 0x702;
constexpr std::uint32_t EventListSelectionEnd = 0x703;
constexpr std::uint32_t EventEditFocusIn = 0x704;
constexpr std::uint32_t EventEditFocusOut = 0x705;
// A menu finished its transition: the identifier is the menu's id, the control is null.
constexpr std::uint32_t EventMenuTransitionDone = 0x801;

class CControl;

// Hands an event to the application's input listener; dropped when none is installed.
void SendEvent(std::uint32_t eventCode, std::uint32_t controlId, CControl* control);

} // namespace menusystem
