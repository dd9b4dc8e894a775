#pragma once
// A vertical scroll bar over an integer range: an up button, a down button, a track and a thumb
// whose size shows the page and whose place shows the position (the first visible item). It is
// embedded in every list box and combo box, which place it, feed it their messages first and draw
// it; it is never a control of the menu's list itself.
//
// Elements: 0 track, 1 up button, 2 down button, 3 thumb (drawn only with all four).

#include "menus/control.h"

namespace menusystem {

class CScrollBar : public CControl {
public:
    explicit CScrollBar(CMenu* owner = nullptr);

    // State hidden, disabled (also while the thumb is hidden), mouse over, focus or normal.
    void Render(float elapsed) override;
    // Takes nothing; a capture going to another window ends a thumb drag.
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Buttons step the position by one, the track above or below the thumb by a page less one,
    // and the thumb drags.
    bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
    // Buttons at both ends as tall as the bar is wide, the track between them, then the thumb.
    void UpdateRects() override;

    // page size := n, then the position is capped and the thumb follows.
    void SetPageSize(std::int32_t n);
    // The range [start, end), then the position is capped and the thumb follows.
    void SetTrackRange(std::int32_t start, std::int32_t end);
    // position += delta, capped.
    void Scroll(std::int32_t delta);
    // Moves the position the least that shows the item (clamped to the range).
    void ShowItem(std::int32_t index);
    // The thumb's height shows page / range (at least 8 pixels), its place the position; it is
    // hidden while the whole range fits in a page.
    void UpdateThumbRect();

    std::int32_t GetPosition() const { return position; }
    std::int32_t GetPageSize() const { return pageSize; }
    std::int32_t GetRangeStart() const { return rangeStart; }
    std::int32_t GetRangeEnd() const { return rangeEnd; }
    bool IsThumbShown() const { return showThumb; }
    bool IsDragging() const { return dragging; }
    const RECT& UpButton() const { return upButton; }
    const RECT& DownButton() const { return downButton; }
    const RECT& Track() const { return track; }
    const RECT& Thumb() const { return thumb; }

    // Mouse y minus the thumb's top when a drag began, shared by every scroll bar.
    static std::int32_t dragOffset;

private:
    // position back into [start, end - page] (start when the page holds the whole range).
    void Cap();

    bool showThumb = true;
    bool dragging = false;
    RECT upButton{0, 0, 0, 0};
    RECT downButton{0, 0, 0, 0};
    RECT track{0, 0, 0, 0};
    RECT thumb{0, 0, 0, 0};
    std::int32_t position = 0;
    std::int32_t pageSize = 1;
    std::int32_t rangeStart = 0;
    std::int32_t rangeEnd = 1;
    POINT lastMouse{0, 0};
    // 0 none, 1 up button held, 2 down button held.
    std::int32_t arrowState = 0;
};

} // namespace menusystem
