#pragma once
// Movable memory blocks, as the clipboard hands text over in them.

#include "platform/sys/wintypes.h"

#include <cstddef>

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

// A block of size bytes (zeroed with GMEM_ZEROINIT); null when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, std::size_t size);
// The block's memory, counting one lock; null for a null handle.
void* GlobalLock(HGLOBAL block);
// Drops one lock; TRUE while locks remain.
BOOL GlobalUnlock(HGLOBAL block);
// Frees the block; returns null on success.
HGLOBAL GlobalFree(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
