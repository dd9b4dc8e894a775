#pragma once
// Rectangle helpers. Rectangles include their left and top edges and exclude their right and
// bottom edges; a rectangle whose right is not beyond its left (or bottom beyond top) is empty.

#include "platform/sys/wintypes.h"

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* destination, const RECT* source);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
// The common part of a and b; an empty result is set to all zeros and gives FALSE.
BOOL IntersectRect(RECT* destination, const RECT* a, const RECT* b);
// The smallest rectangle holding a and b (an empty one counts for nothing).
BOOL UnionRect(RECT* destination, const RECT* a, const RECT* b);
