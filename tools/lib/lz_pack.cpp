/*
 * Compresses bytes into an LZ format and wraps them in the archive's blob header. LzCompress walks
 * the input, taking the longest match and checking one byte ahead for a better one. MatchFinder's
 * hash chains cover a 4096-byte window. TokenWriter emits one-byte literals and two-byte
 * references, and each run of up to 16 tokens is preceded by a 16-bit word with one bit per token.
 * PackBlob chooses between stored and LZ bodies according to the packing mode.
 */
#include "tools/lib/lz_pack.h"

#include "core/asset_format.h"

#include <algorithm>
#include <cstring>

namespace tools {

namespace {

// Distances occupy 12 bits, so 4096 cannot be encoded and 4095 is the largest.
constexpr std::size_t kWindow = 4096; // distances 1..4095
constexpr std::size_t kMaxDistance = kWindow - 1;
// The length is stored as length - 1 in 4 bits, so 16 is the maximum. Below 3 bytes, a two-byte
// reference saves nothing over literals.
constexpr std::size_t kMaxLength = 16;
constexpr std::size_t kMinLength = 3;
constexpr int kHashBits = 13;
// Caps how many older candidates Find examines per position.
constexpr int kMaxChain = 64;

// A multiplicative hash of the next three bytes, keeping the top 13 bits. It reads three bytes,
// which Insert and Find check are there.
std::uint32_t Hash3(const std::uint8_t* p) {
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Collects tokens, opening a new flag word only when a token needs one.
class TokenWriter {
public:
    explicit TokenWriter(std::vector<std::uint8_t>* out) : out_(out) {}

    void Literal(std::uint8_t byte) {
        Flag(false);
        out_->push_back(byte);
    }
    void Reference(std::size_t distance, std::size_t length) {
        Flag(true);
        // Distance 0x123 with length 5 gives the bytes 0x14 0x23: the distance's top four bits
        // above length - 1, then the distance's low byte.
        out_->push_back(static_cast<std::uint8_t>(((distance >> 8) << 4) | (length - 1)));
        out_->push_back(static_cast<std::uint8_t>(distance & 0xFF));
    }

private:
    // Bit k of the little-endian flag word marks token k of its run as a reference.
    void Flag(bool set) {
        if (tokens_ == 16) {
            flagPos_ = out_->size();
            out_->push_back(0);
            out_->push_back(0);
            tokens_ = 0;
        }
        if (set) {
            const unsigned bit = 1u << tokens_;
            (*out_)[flagPos_] |= static_cast<std::uint8_t>(bit & 0xFF);
            (*out_)[flagPos_ + 1] |= static_cast<std::uint8_t>(bit >> 8);
        }
        ++tokens_;
    }

    std::vector<std::uint8_t>* out_;
    std::size_t flagPos_ = 0;
    // Starting at 16 makes the first token open a flag word, so empty input produces no bytes.
    int tokens_ = 16;
};

struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
};

// Hash chains over three-byte prefixes of the positions inserted so far.
class MatchFinder {
public:
    MatchFinder(const std::uint8_t* data, std::size_t size)
        : data_(data), size_(size), head_(std::size_t{1} << kHashBits, -1), prev_(kWindow, -1) {}

    void Insert(std::size_t pos) {
        if (pos + kMinLength <= size_) {
            const std::uint32_t h = Hash3(data_ + pos);
            // Links to the previous position with the same hash. A ring slot is reused after 4096
            // positions, which is why Find checks that each link goes back in position.
            prev_[pos % kWindow] = head_[h];
            head_[h] = static_cast<std::int64_t>(pos);
        }
    }

    // The longest match for `pos` among the inserted positions at most 4095 bytes back.
    Match Find(std::size_t pos) const {
        Match best;
        if (pos + kMinLength > size_) {
            return best;
        }
        const std::size_t limit = std::min(kMaxLength, size_ - pos);
        std::int64_t candidate = head_[Hash3(data_ + pos)];
        for (int chain = 0; chain < kMaxChain && candidate >= 0; ++chain) {
            const auto cand = static_cast<std::size_t>(candidate);
            // Chains run from newer to older positions, so once a candidate is too far back, every
            // later one is too.
            if (cand >= pos || pos - cand > kMaxDistance) {
                break;
            }
            std::size_t length = 0;
            // The compared bytes may run past pos, which gives overlapping references: a run of
            // one repeated byte matches at distance 1.
            while (length < limit && data_[cand + length] == data_[pos + length]) {
                ++length;
            }
            if (length > best.length) {
                best = {length, pos - cand};
                if (length == limit) {
                    break;
                }
            }
            const std::int64_t next = prev_[cand % kWindow];
            if (next >= candidate) {
                break; // the slot was reused by a newer position
            }
            candidate = next;
        }
        return best;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::vector<std::int64_t> head_;
    std::vector<std::int64_t> prev_;
};

} // namespace

std::vector<std::uint8_t> LzCompress(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    // Reserves room for the all-literal worst case: one byte each, plus two flag bytes per 16
    // tokens.
    out.reserve(size + size / 8 + 4);
    TokenWriter tokens(&out);
    MatchFinder finder(data, size);
    std::size_t pos = 0;
    while (pos < size) {
        // Find runs before Insert so that a position cannot match itself.
        Match match = finder.Find(pos);
        finder.Insert(pos);
        // Lazy step: a longer match one byte later is worth a literal now.
        if (match.length >= kMinLength && match.length < kMaxLength && pos + 1 < size &&
            finder.Find(pos + 1).length > match.length) {
            // A 16-byte match cannot be beaten, so only shorter ones are retested. Dropping the
            // match makes this byte a literal, and the next pass finds the longer match again.
            match.length = 0;
        }
        if (match.length < kMinLength) {
            tokens.Literal(data[pos]);
            ++pos;
            continue;
        }
        tokens.Reference(match.distance, match.length);
        // Positions covered by a reference still enter the chains, so later data can match into
        // them.
        for (std::size_t i = 1; i < match.length; ++i) {
            finder.Insert(pos + i);
        }
        pos += match.length;
    }
    return out;
}

std::vector<std::uint8_t> PackBlob(const std::uint8_t* data, std::size_t size, AstPacking packing) {
    std::vector<std::uint8_t> lz;
    bool useLz = false;
    if (packing != AstPacking::Stored && size > 0) {
        lz = LzCompress(data, size);
        // Auto keeps LZ only when its body is strictly smaller than the input, while Lz always
        // uses it. Stored mode and empty input give a stored body.
        useLz = packing == AstPacking::Lz || lz.size() < size;
    }
    const std::uint8_t* body = useLz ? lz.data() : data;
    const std::size_t bodySize = useLz ? lz.size() : size;
    // The header holds the unpacked size as a little-endian word and then the method byte. A
    // stored 10-byte input becomes the header followed by the same 10 bytes.
    std::vector<std::uint8_t> blob(core::kAstBlobHeaderSize + bodySize);
    const auto n = static_cast<std::uint32_t>(size);
    blob[0] = static_cast<std::uint8_t>(n);
    blob[1] = static_cast<std::uint8_t>(n >> 8);
    blob[2] = static_cast<std::uint8_t>(n >> 16);
    blob[3] = static_cast<std::uint8_t>(n >> 24);
    blob[4] = useLz ? core::kAstMethodLz : core::kAstMethodStored;
    // An empty body is skipped because its pointer may be null.
    if (bodySize > 0) {
        std::memcpy(blob.data() + core::kAstBlobHeaderSize, body, bodySize);
    }
    return blob;
}

} // namespace tools
