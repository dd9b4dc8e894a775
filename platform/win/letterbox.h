#pragma once
// A picture of fixed size shown in an area of another size: scaled to fit with its aspect kept
// and centred, the rest of the area left for bars. Positions go both ways between area pixels and
// picture pixels; both count from the top left.

#include "platform/sys/wintypes.h"

namespace platform {

class Letterbox {
public:
    // Sizes of 0 or less count as 1.
    Letterbox(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

    // Where the picture lies in the area.
    RECT Shown() const { return {left_, top_, left_ + width_, top_ + height_}; }
    // The picture pixel under an area pixel (its centre); positions in the bars or beyond give the
    // nearest pixel of the picture's edge.
    POINT ToPicture(POINT area) const;
    // The area pixel under a picture pixel's centre; positions beyond the picture are taken to its
    // nearest edge pixel first.
    POINT ToArea(POINT picture) const;
    // A rectangle of the picture (edges between pixels, as RECT holds them) in the area.
    RECT ToArea(const RECT& picture) const;

private:
    int EdgeX(LONG x) const;
    int EdgeY(LONG y) const;

    int pictureWidth_;
    int pictureHeight_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 1;
    int height_ = 1;
};

} // namespace platform
