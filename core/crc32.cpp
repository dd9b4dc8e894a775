#include "core/crc32.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace core {
namespace {

// Eight tables: table 0 is the byte-at-a-time table; table k advances a byte's remainder by k
// more zero bytes, so that eight bytes are folded in with eight lookups at once.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
    Tables tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        tables[0][n] = c;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            const std::uint32_t previous = tables[k - 1][n];
            tables[k][n] = (previous >> 8) ^ tables[0][previous & 0xFFu];
        }
    }
    return tables;
}

constexpr Tables kTables = MakeTables();

std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t Update(std::uint32_t c, const unsigned char* p, std::size_t n) {
    for (; n >= 8; n -= 8, p += 8) {
        c ^= Le32(p);
        const std::uint32_t high = Le32(p + 4);
        c = kTables[7][c & 0xFFu] ^ kTables[6][(c >> 8) & 0xFFu] ^ kTables[5][(c >> 16) & 0xFFu] ^
            kTables[4][c >> 24] ^ kTables[3][high & 0xFFu] ^ kTables[2][(high >> 8) & 0xFFu] ^
            kTables[1][(high >> 16) & 0xFFu] ^ kTables[0][high >> 24];
    }
    for (; n > 0; --n, ++p) {
        c = kTables[0][(c ^ *p) & 0xFFu] ^ (c >> 8);
    }
    return c;
}

#if defined(__x86_64__)
// Long buffers on processors with carry-less multiplication: 64 bytes are folded in per step
// (four 128-bit lanes), then the lanes into one, then 128 bits down to the 32-bit remainder by a
// Barrett reduction. The constants are powers of x modulo the polynomial, bit-reflected.
constexpr std::size_t kFoldMinimum = 64;

__m128i Load128(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x advanced by the distance that k stands for, with next added.
__attribute__((target("pclmul,sse4.1"))) __m128i Fold(__m128i x, __m128i k, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

__attribute__((target("pclmul,sse4.1"))) std::uint32_t UpdateFolded(std::uint32_t crc, const unsigned char* p,
                                                                    std::size_t n) {
    alignas(16) static const std::uint64_t k1k2[2] = {0x0154442bd4u, 0x01c6e41596u};
    alignas(16) static const std::uint64_t k3k4[2] = {0x01751997d0u, 0x00ccaa009eu};
    alignas(16) static const std::uint64_t k5k0[2] = {0x0163cd6124u, 0x0000000000u};
    alignas(16) static const std::uint64_t poly[2] = {0x01db710641u, 0x01f7011641u};
    __m128i x1 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = Load128(p + 16);
    __m128i x3 = Load128(p + 32);
    __m128i x4 = Load128(p + 48);
    p += 64;
    n -= 64;
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    for (; n >= 64; n -= 64, p += 64) {
        x1 = Fold(x1, k, Load128(p));
        x2 = Fold(x2, k, Load128(p + 16));
        x3 = Fold(x3, k, Load128(p + 32));
        x4 = Fold(x4, k, Load128(p + 48));
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = Fold(x1, k, x2);
    x1 = Fold(x1, k, x3);
    x1 = Fold(x1, k, x4);
    for (; n >= 16; n -= 16, p += 16) {
        x1 = Fold(x1, k, Load128(p));
    }

    // 128 bits to 64.
    const __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask), k, 0x00), x);

    // Barrett reduction to 32 bits.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x = _mm_clmulepi64_si128(_mm_and_si128(x1, mask), k, 0x10);
    x = _mm_clmulepi64_si128(_mm_and_si128(x, mask), k, 0x00);
    x1 = _mm_xor_si128(x1, x);
    const auto folded = static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
    return Update(folded, p, n);
}

bool CanFold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif

} // namespace

std::uint32_t Crc32Buffer(const void* data, std::size_t length) {
    if (length == 0) {
        return 0;
    }
    const auto* p = static_cast<const unsigned char*>(data);
#if defined(__x86_64__)
    if (length >= kFoldMinimum && CanFold()) {
        return UpdateFolded(0xFFFFFFFFu, p, length) ^ 0xFFFFFFFFu;
    }
#endif
    return Update(0xFFFFFFFFu, p, length) ^ 0xFFFFFFFFu;
}

std::uint32_t Crc32String(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return Crc32Buffer(text, n);
}

} // namespace core
