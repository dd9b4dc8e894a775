/*
 * Reads the archive blob header and expands its payload into a caller buffer. AssetUnpackLz checks
 * the announced size against the output room, then copies stored bytes or decodes tokens until
 * exactly that many bytes exist, returning -1 whenever input runs out or a reference points
 * outside the output.
 */
#include "core/lz_unpack.h"

#include "core/asset_format.h"

#include <cstring>

namespace core {

std::int64_t AssetBlobUnpackedSize(const void* blob, std::size_t blobSize) {
    if (blobSize < kAstBlobHeaderSize) {
        return -1;
    }
    return ReadLe32(static_cast<const std::uint8_t*>(blob));
}

std::uint64_t AssetBlobMaxUnpacked(std::size_t blobSize) {
    if (blobSize < kAstBlobHeaderSize) {
        return 0;
    }
    // Payload bytes times 8 plus 16 spare, rounding up the 16-bytes-per-17-bits ratio: 10 payload
    // bytes give 96.
    return static_cast<std::uint64_t>(blobSize - kAstBlobHeaderSize) * 8u + 16u;
}

std::int64_t AssetUnpackLz(const void* blob, std::size_t blobSize, void* out, std::size_t outSize) {
    const std::int64_t announced = AssetBlobUnpackedSize(blob, blobSize);
    if (announced < 0 || static_cast<std::uint64_t>(announced) > outSize) {
        return -1;
    }
    const auto n = static_cast<std::size_t>(announced);
    if (n == 0) {
        return 0;
    }
    const auto* in = static_cast<const std::uint8_t*>(blob);
    // The method byte follows the four size bytes; any method other than stored is decoded as LZ.
    const std::uint8_t method = in[4];
    const std::uint8_t* src = in + kAstBlobHeaderSize;
    const std::uint8_t* end = in + blobSize;
    auto* dst = static_cast<std::uint8_t*>(out);

    if (method == kAstMethodStored) {
        if (static_cast<std::size_t>(end - src) < n) {
            return -1;
        }
        std::memcpy(dst, src, n);
        return announced;
    }

    std::size_t produced = 0;
    unsigned flags = 0;
    int tokensLeft = 0;
    while (produced < n) {
        // A new little-endian flag word is read before every sixteenth token.
        if (tokensLeft == 0) {
            if (end - src < 2) {
                return -1;
            }
            flags = static_cast<unsigned>(src[0]) | (static_cast<unsigned>(src[1]) << 8);
            src += 2;
            tokensLeft = 16;
        }
        const bool reference = (flags & 1u) != 0;
        flags >>= 1;
        --tokensLeft;
        if (!reference) {
            if (src >= end) {
                return -1;
            }
            dst[produced++] = *src++;
            continue;
        }
        if (end - src < 2) {
            return -1;
        }
        // Bytes 0x12 0x34 give distance 1*256+0x34 = 308 and length 2+1 = 3.
        const std::size_t distance = static_cast<std::size_t>(src[0] >> 4) * 256u + src[1];
        std::size_t length = static_cast<std::size_t>(src[0] & 15u) + 1u;
        src += 2;
        if (distance == 0 || distance > produced) {
            return -1;
        }
        // A reference running past N is cut short, so the output never exceeds the announced size.
        if (length > n - produced) {
            length = n - produced;
        }
        // The byte-by-byte copy lets distance 1 repeat the last byte length times.
        for (std::size_t i = 0; i < length; ++i, ++produced) {
            dst[produced] = dst[produced - distance];
        }
    }
    return announced;
}

} // namespace core
