/*
 * Converts between UTF-8 and UTF-16 whatever code page or flags are passed. Each converter first
 * settles the source length with Length, then decodes one code point at a time into a complete
 * string, and finally Deliver either reports the size needed or copies the result out. Because the
 * whole result is built before copying, a destination that is too small receives nothing at all.
 */
#include "platform/sys/codepage.h"

#include <string>

namespace {

// Decodes one UTF-8 sequence starting at src[i]; returns the code point or U+FFFD and advances i.
char32_t DecodeUtf8(const unsigned char* src, int n, int& i) {
    const unsigned char b0 = src[i++];
    if (b0 < 0x80) {
        return b0;
    }
    // The lead byte decides the number of continuation bytes, the payload bits it contributes, and
    // the smallest code point that length may encode.
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07u, min = 0x10000;
    } else {
        // A stray continuation byte, or a lead byte of 0xF8 or above, gives one U+FFFD for that
        // single byte.
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // On a missing or wrong continuation byte, i stays at that byte, so it is decoded again as
        // the start of the next sequence.
        if (i >= n || (src[i] & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        cp = (cp << 6) | (src[i++] & 0x3Fu);
    }
    // Overlong forms, surrogates and values above U+10FFFF are refused; C0 80 yields 0, below min
    // 0x80, so it becomes U+FFFD. A valid pair such as C3 A9 gives 0x03 << 6 | 0x29 = U+00E9.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0xFFFD;
    }
    return cp;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    // U+1F600 gives 0xF600 after the subtraction, so it becomes 0xD83D followed by 0xDE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// cp is at most 0x10FFFF here, so four bytes are always enough.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Any negative length means the source ends at a zero unit.
template <typename T> int Length(const T* src, int srcLength) {
    if (srcLength >= 0) {
        return srcLength;
    }
    int n = 0;
    while (src[n] != 0) {
        ++n;
    }
    return n + 1; // the terminator is converted too
}

template <typename Out, typename T> int Deliver(const Out& converted, T* dst, int dstSize) {
    const int needed = static_cast<int>(converted.size());
    // A size of 0 only asks how many units are needed, so dst is not read.
    if (dstSize == 0) {
        return needed;
    }
    // A missing or too-small buffer receives nothing and the call reports 0.
    if (dst == nullptr || dstSize < needed) {
        return 0;
    }
    for (int k = 0; k < needed; ++k) {
        dst[k] = converted[static_cast<std::size_t>(k)];
    }
    return needed;
}

} // namespace

int MultiByteToWideChar(UINT, DWORD, const char* src, int srcLength, char16_t* dst, int dstSize) {
    if (src == nullptr || dstSize < 0) {
        return 0;
    }
    const int n = Length(src, srcLength);
    const auto* bytes = reinterpret_cast<const unsigned char*>(src);
    std::u16string out;
    out.reserve(static_cast<std::size_t>(n));
    // Each DecodeUtf8 call consumes at least one byte, so the loop always ends; with -1 the
    // terminator is decoded to a 0 unit as well.
    for (int i = 0; i < n;) {
        AppendUtf16(out, DecodeUtf8(bytes, n, i));
    }
    return Deliver(out, dst, dstSize);
}

int WideCharToMultiByte(UINT, DWORD, const char16_t* src, int srcLength, char* dst, int dstSize, const char*,
                        BOOL* usedDefaultChar) {
    if (usedDefaultChar != nullptr) {
        *usedDefaultChar = FALSE;
    }
    if (src == nullptr || dstSize < 0) {
        return 0;
    }
    const int n = Length(src, srcLength);
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        char32_t cp = src[i];
        // A high surrogate followed by a low one is joined, for example 0xD83D 0xDE00 into 0x10000
        // + (0x3D << 10) + 0x200 = U+1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner is written as '?'; usedDefaultChar stays FALSE even
            // then.
            cp = '?';
        }
        AppendUtf8(out, cp);
    }
    return Deliver(out, dst, dstSize);
}
