/*
 * Windows-style rectangle helpers that work on RECT edges directly and return FALSE for any null
 * pointer. IsRectEmpty is the shared test that intersection and union build on: right ≤ left or
 * bottom ≤ top means empty.
 */
#include "platform/win/rect.h"

#include <algorithm>

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(RECT* destination, const RECT* source) {
    if (destination == nullptr || source == nullptr) {
        return FALSE;
    }
    *destination = *source;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) {
    // A null rectangle counts as empty, so callers testing emptiness need no separate null check.
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    if (a == nullptr || b == nullptr) {
        return FALSE;
    }
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE
                                                                                                    : FALSE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    if (rect == nullptr) {
        return FALSE;
    }
    // Right and bottom are excluded: in {0,0,10,10}, (9,9) is inside but (10,0) is not.
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom
               ? TRUE
               : FALSE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (rect == nullptr) {
        return FALSE;
    }
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy) {
    if (rect == nullptr) {
        return FALSE;
    }
    // Positive values widen both sides, so {10,10,20,20} with dx 2 and dy 0 becomes {8,10,22,20};
    // negative values shrink it and can leave it empty.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* destination, const RECT* a, const RECT* b) {
    if (destination == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    // For a={0,0,10,10} and b={5,5,20,20}, common is {5,5,10,10}; disjoint inputs give right ≤
    // left, which the emptiness test below catches.
    const RECT common{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                      std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&common)) {
        *destination = {0, 0, 0, 0};
        return FALSE;
    }
    *destination = common;
    return TRUE;
}

BOOL UnionRect(RECT* destination, const RECT* a, const RECT* b) {
    if (destination == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    // An empty input is ignored, so the union of {0,0,0,0} and {3,3,5,5} is {3,3,5,5}, not a
    // rectangle stretched to the origin.
    if (IsRectEmpty(a)) {
        *destination = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    } else if (IsRectEmpty(b)) {
        *destination = *a;
    } else {
        *destination = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                        std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(destination) ? FALSE : TRUE;
}
