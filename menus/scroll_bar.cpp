/*
 * Keeps a scroll position inside an integer range and turns it into pixel rectangles for two
 * square buttons, a track and a thumb; while the thumb is dragged, it turns the thumb's place back
 * into a position. UpdateRects lays out the fixed parts and then the thumb. The setters go through
 * Cap, which bounds the position and moves the thumb. Mouse presses capture the mouse and step or
 * drag the position.
 */
#include "menus/scroll_bar.h"

#include "menus/menu.h"
#include "menus/menu_manager.h"
#include "platform/win/input.h"
#include "platform/win/rect.h"

namespace menusystem {

// Set at each thumb press and read by every bar's mouse-move handling.
std::int32_t CScrollBar::dragOffset = 0;

CScrollBar::CScrollBar(CMenu* owner) : CControl(owner) {
    type = kControlScrollBar;
}

void CScrollBar::UpdateRects() {
    CControl::UpdateRects();
    const std::int64_t side = static_cast<std::int64_t>(boundingBox.right) - boundingBox.left;
    upButton = RECT{boundingBox.left, boundingBox.top, boundingBox.right, ClampToInt(boundingBox.top + side)};
    downButton =
        RECT{boundingBox.left, ClampToInt(boundingBox.bottom - side), boundingBox.right, boundingBox.bottom};
    track = RECT{boundingBox.left, upButton.bottom, boundingBox.right, downButton.top};
    thumb.left = upButton.left;
    thumb.right = upButton.right;
    UpdateThumbRect();
}

void CScrollBar::UpdateThumbRect() {
    // Example: track 100 px, range [0, 50), page 10 gives a height of 100 * 10 / 50 = 20; at
    // position 20 the top is track.top + 80 * 20 / 40 = 40.
    const std::int64_t range = static_cast<std::int64_t>(rangeEnd) - rangeStart;
    if (pageSize < range) {
        const std::int64_t trackHeight = static_cast<std::int64_t>(track.bottom) - track.top;
        std::int64_t height = trackHeight * pageSize / range;
        // Any height under 9 is set to 8, so a long range still leaves a thumb that can be
        // grabbed.
        if (height < 9) {
            height = 8;
        }
        showThumb = true;
        const std::int64_t travel =
            (trackHeight - height) * (static_cast<std::int64_t>(position) - rangeStart);
        thumb.top = ClampToInt(track.top + travel / (range - pageSize));
        thumb.bottom = ClampToInt(thumb.top + height);
    } else {
        showThumb = false;
        thumb.bottom = thumb.top;
    }
}

void CScrollBar::Cap() {
    const std::int64_t range = static_cast<std::int64_t>(rangeEnd) - rangeStart;
    // Example with range [0, 50) and page 10: position 45 becomes 40 and -3 becomes 0; with a page
    // of 50 or more, any position becomes 0.
    if (position < rangeStart || pageSize >= range) {
        position = rangeStart;
    } else if (static_cast<std::int64_t>(position) + pageSize > rangeEnd) {
        position = ClampToInt(static_cast<std::int64_t>(rangeEnd) - pageSize);
    }
    UpdateThumbRect();
}

void CScrollBar::SetPageSize(std::int32_t n) {
    pageSize = n;
    Cap();
}

void CScrollBar::SetTrackRange(std::int32_t start, std::int32_t end) {
    rangeStart = start;
    rangeEnd = end;
    Cap();
}

void CScrollBar::Scroll(std::int32_t delta) {
    position = ClampToInt(static_cast<std::int64_t>(position) + delta);
    Cap();
}

void CScrollBar::ShowItem(std::int32_t index) {
    std::int64_t item = index;
    // The item is bounded below by 0 and above by the last item; the position then moves only when
    // the item lies outside the page.
    if (item < 0) {
        item = 0;
    }
    if (item >= rangeEnd) {
        item = static_cast<std::int64_t>(rangeEnd) - 1;
    }
    // Example: position 10, page 10, item 25 gives position 16, so items 16 to 25 show; item 4
    // gives position 4.
    if (item < position) {
        position = ClampToInt(item);
    } else if (item >= static_cast<std::int64_t>(position) + pageSize) {
        position = ClampToInt(item - pageSize + 1);
    }
    UpdateThumbRect();
}

bool CScrollBar::MsgProc(UINT message, WPARAM, LPARAM lParam) {
    // For WM_CAPTURECHANGED, lParam is the window gaining the capture; when that is not the
    // manager's window, a thumb drag stops.
    if (message == WM_CAPTURECHANGED) {
        const HWND own =
            menu != nullptr && menu->GetManager() != nullptr ? menu->GetManager()->GetWindow() : nullptr;
        if (reinterpret_cast<HWND>(lParam) != own) {
            dragging = false;
        }
    }
    return false;
}

bool CScrollBar::HandleMouse(UINT message, POINT point, WPARAM, LPARAM) {
    lastMouse = point;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (PtInRect(&upButton, point)) {
            CaptureMouse();
            // An arrow moves one step only while room remains; arrowState records the held button
            // until the release.
            if (position > rangeStart) {
                --position;
            }
            UpdateThumbRect();
            arrowState = 1;
            return true;
        }
        if (PtInRect(&downButton, point)) {
            CaptureMouse();
            if (static_cast<std::int64_t>(position) + pageSize < rangeEnd) {
                ++position;
            }
            UpdateThumbRect();
            arrowState = 2;
            return true;
        }
        if (PtInRect(&thumb, point)) {
            CaptureMouse();
            dragging = true;
            dragOffset = ClampToInt(static_cast<std::int64_t>(point.y) - thumb.top);
            return true;
        }
        // A press on the track above or below the thumb pages by one less than the page size: a
        // page of 10 scrolls by 9.
        if (thumb.left <= point.x && point.x < thumb.right) {
            CaptureMouse();
            if (track.top <= point.y && point.y < thumb.top) {
                Scroll(ClampToInt(1 - static_cast<std::int64_t>(pageSize)));
                return true;
            }
            if (thumb.bottom <= point.y && point.y < track.bottom) {
                Scroll(ClampToInt(static_cast<std::int64_t>(pageSize) - 1));
                return true;
            }
        }
        return false;
    case WM_MOUSEMOVE: {
        if (!dragging) {
            return false;
        }
        const std::int64_t height = static_cast<std::int64_t>(thumb.bottom) - thumb.top;
        std::int64_t top = static_cast<std::int64_t>(point.y) - dragOffset;
        if (top + height > track.bottom) {
            top = track.bottom - height;
        }
        if (top < track.top) {
            top = track.top;
        }
        thumb.top = ClampToInt(top);
        thumb.bottom = ClampToInt(top + height);
        // A thumb that fills the track, or a range that a page holds, has nowhere to go.
        const std::int64_t n = static_cast<std::int64_t>(rangeEnd) - pageSize - rangeStart;
        const std::int64_t m = (static_cast<std::int64_t>(track.bottom) - track.top) - height;
        if (m > 0 && n > 0) {
            const std::int64_t offset = static_cast<std::int64_t>(thumb.top) - track.top;
            // Maps the thumb's offset back to a position, rounding to about the nearest: with m 80
            // and n 40, offset 41 gives (41 + 1) * 40 / 80 = 21.
            position = ClampToInt(rangeStart + (offset + m / (2 * n)) * n / m);
        }
        return true;
    }
    case WM_LBUTTONUP:
        // Redrawing from the position snaps the dragged thumb onto the position's place.
        dragging = false;
        ReleaseCapture();
        UpdateThumbRect();
        arrowState = 0;
        return false;
    default:
        return false;
    }
}

void CScrollBar::Render(float elapsed) {
    if (menu == nullptr || elements.size() < 4) {
        return;
    }
    // The first matching case wins; a bar whose thumb is hidden draws as disabled even when
    // enabled.
    int state = STATE_NORMAL;
    if (visible == 0) {
        state = STATE_HIDDEN;
    } else if (enabled == 0 || !showThumb) {
        state = STATE_DISABLED;
    } else if (mouseOver != 0) {
        state = STATE_MOUSEOVER;
    } else if (hasFocus != 0) {
        state = STATE_FOCUS;
    }
    const RECT* places[4] = {&track, &upButton, &downButton, &thumb};
    for (std::size_t slot = 0; slot < 4; ++slot) {
        CElement& element = *elements[slot];
        element.textureColor.Blend(state, elapsed, blendRate);
        menu->DrawSprite(element, *places[slot]);
    }
}

} // namespace menusystem
