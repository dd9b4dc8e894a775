/*
 * Each handle is a heap record holding a zeroed byte vector and a lock count, so nothing ever
 * moves and the flags are ignored. GlobalFree deletes the record whatever its lock count.
 */
#include "platform/win/global_memory.h"

#include <new>
#include <vector>

struct HGLOBAL__ {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

HGLOBAL GlobalAlloc(UINT, std::size_t size) {
    auto* block = new (std::nothrow) HGLOBAL__;
    if (block == nullptr) {
        return nullptr;
    }
    try {
        block->bytes.assign(size, 0); // always zeroed: nothing reads stale bytes
    } catch (const std::bad_alloc&) {
        delete block;
        return nullptr;
    }
    return block;
}

void* GlobalLock(HGLOBAL block) {
    if (block == nullptr) {
        return nullptr;
    }
    ++block->locks;
    // A zero-size block counts the lock but yields null.
    return block->bytes.empty() ? nullptr : block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
    if (block == nullptr || block->locks == 0) {
        return FALSE;
    }
    --block->locks;
    // The unlock that brings the count to zero returns FALSE.
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    delete block;
    return nullptr;
}

std::size_t GlobalSize(HGLOBAL block) {
    return block != nullptr ? block->bytes.size() : 0;
}
