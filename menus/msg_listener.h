#pragma once
// The interface through which the game's page objects (the intro, the in-game menu, the outer
// menu) receive the main window's messages before anything else does, and the events their
// controls report.

#include "platform/win/window.h"

#include <cstdint>

namespace menusystem {

class CControl;

class MsgListener {
public:
    MsgListener() = default;

    // x and y are the mouse position as fractions (0..1) of the client area, as the window
    // procedure computes them. True when the message was taken.
    virtual bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) = 0;

    // A control's event (code and the control's identifier; the control itself, or null for the
    // menu transition event). By default only the identifier is kept.
    virtual void OnEvent(std::uint32_t eventCode, std::uint32_t controlId, CControl* control) {
        (void)eventCode;
        (void)control;
        lastControlId = controlId;
    }

protected:
    // Listeners are deleted by their owners as their own types, never through this interface.
    ~MsgListener() = default;
    MsgListener(const MsgListener&) = default;
    MsgListener& operator=(const MsgListener&) = default;

    std::uint32_t lastControlId = 0;
};

} // namespace menusystem
