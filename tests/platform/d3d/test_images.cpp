/*
 * Builds every test image in memory. Quadrants draws the reference picture. The encoders turn it
 * into PNG with libpng's simplified write calls, into JPEG with libjpeg writing to memory, and
 * into BMP and TGA by writing headers and pixel bytes by hand. GoodImages pairs each encoding with
 * the pixels a decoder should return and a per-channel tolerance; for grey formats those pixels
 * come from Greys. DamagedImages starts from the same encoders or from zeroed buffers, then
 * patches header fields, truncates files or flips bytes, and pairs each file with a piece of the
 * refusal text. The Put helpers write into a buffer the caller has already sized.
 */
#include "test_images.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace imagetest {

namespace {

// Writes the low 16 bits of v little-endian at b[at] and b[at + 1]. Nothing grows b, so it must
// already hold at + 2 bytes; 40 is written as 28 00.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Writes the low half first, so 172 becomes AC 00 00 00, the byte order that BMP and TGA fields
// use.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// Writes the most significant byte first, as PNG and JPEG fields are stored; 8192 becomes 20 00.
void PutBe16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    PutBe16(b, at, v >> 16);
    PutBe16(b, at + 2, v & 0xFFFF);
}

// Bitwise CRC-32 with the reflected polynomial, an all-ones preset and a final inversion, which is
// the checksum PNG chunks carry. The term 0u - (crc & 1u) is all ones only when the low bit is
// set, so the polynomial is XORed in only then.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Channel accessors for 0xAARRGGBB pixels; each cast keeps the low byte after the shift.
std::uint8_t Red(std::uint32_t c) {
    return static_cast<std::uint8_t>(c >> 16);
}
std::uint8_t Green(std::uint32_t c) {
    return static_cast<std::uint8_t>(c >> 8);
}
std::uint8_t Blue(std::uint32_t c) {
    return static_cast<std::uint8_t>(c);
}
std::uint8_t Alpha(std::uint32_t c) {
    return static_cast<std::uint8_t>(c >> 24);
}
// Integer weights 3:6:1 out of 10, so red 255 gives 76, green 153, blue 25 and white 255. The grey
// PNG and JPEG encoders and the expected grey pixels all use this formula, so they agree exactly.
std::uint8_t Grey(std::uint32_t c) {
    return static_cast<std::uint8_t>((Red(c) * 3 + Green(c) * 6 + Blue(c)) / 10);
}

// Turns each grey level back into an opaque pixel with three equal channels, the form in which
// grey images are expected.
std::vector<std::uint32_t> Greys(const std::vector<std::uint32_t>& argb) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t c : argb) {
        const std::uint32_t g = Grey(c);
        out.push_back(0xFF000000u | (g << 16) | (g << 8) | g);
    }
    return out;
}

// Deterministic noise pixels, opaque.
std::vector<std::uint32_t> Noise(std::uint32_t count) {
    // The seed is fixed, so every call yields the same pixels.
    std::vector<std::uint32_t> out(count);
    std::uint32_t x = 12345;
    for (std::uint32_t& c : out) {
        // Linear congruential step; unsigned arithmetic wraps it modulo 2^32, and x >> 8 below
        // keeps 24 bits of the state as the colour.
        x = x * 1103515245u + 12345u;
        c = 0xFF000000u | (x >> 8);
    }
    return out;
}

// format: PNG_FORMAT_BGRA, PNG_FORMAT_BGR or PNG_FORMAT_GRAY.
Bytes EncodePng(const std::vector<std::uint32_t>& argb, std::uint32_t w, std::uint32_t h,
                png_uint_32 format) {
    // Packs 1, 3 or 4 bytes per pixel in the order the format names, with no row padding.
    Bytes pixels;
    for (std::uint32_t c : argb) {
        if (format == PNG_FORMAT_GRAY) {
            pixels.push_back(Grey(c));
            continue;
        }
        pixels.insert(pixels.end(), {Blue(c), Green(c), Red(c)});
        if (format == PNG_FORMAT_BGRA) {
            pixels.push_back(Alpha(c));
        }
    }
    // Apart from the fields set below, the png_image must start zeroed.
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = format;
    png_alloc_size_t size = 0;
    // The call with a null buffer only reports the size needed. The second call writes into a
    // buffer of that size, and the resize trims the buffer to what was written. A row stride of 0
    // means rows are packed.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

enum class JpegKind { Baseline, Progressive, Grey, Arithmetic, ManyScans };

// A grey progressive script that spends one scan on each bit of each coefficient: 694 scans.
std::vector<jpeg_scan_info> ScanPerBit() {
    std::vector<jpeg_scan_info> script;
    auto add = [&](int ss, int se, int ah, int al) {
        jpeg_scan_info s{};
        s.comps_in_scan = 1;
        s.component_index[0] = 0;
        s.Ss = ss;
        s.Se = se;
        s.Ah = ah;
        s.Al = al;
        script.push_back(s);
    };
    // The first scan carries coefficient 0 at full precision.
    add(0, 0, 0, 0);
    // Each AC coefficient from 1 to 63 gets a first scan shifted right by 10 bits. Ten refinement
    // scans follow (Ah 10 to Al 9, down to Ah 1 to Al 0), each adding one lower bit, so the script
    // has 1 + 63 x 11 scans.
    for (int k = 1; k < 64; ++k) {
        add(k, k, 0, 10);
        for (int bit = 10; bit > 0; --bit) {
            add(k, k, bit, bit - 1);
        }
    }
    return script;
}

Bytes EncodeJpeg(const std::vector<std::uint32_t>& argb, std::uint32_t w, std::uint32_t h, JpegKind kind) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates and grows the output buffer itself; memory and size describe the
    // finished file only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &memory, &size);
    // ManyScans is grey because its script names only component 0, which must match a
    // one-component image.
    const bool grey = kind == JpegKind::Grey || kind == JpegKind::ManyScans;
    info.image_width = w;
    info.image_height = h;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults chooses its settings from in_color_space, so it has to follow the colour
    // space and come before the sampling and scan changes below.
    jpeg_set_defaults(&info);
    // Passing TRUE limits the quantisation tables to baseline-compatible values.
    jpeg_set_quality(&info, 95, TRUE);
    // Full-size colour planes, so no smoothing runs across the quadrants' edges.
    info.comp_info[0].h_samp_factor = 1;
    info.comp_info[0].v_samp_factor = 1;
    // The script lives outside the branch because info.scan_info only points into it; the vector
    // has to outlive jpeg_finish_compress.
    const std::vector<jpeg_scan_info> script = ScanPerBit();
    if (kind == JpegKind::Progressive) {
        // Uses libjpeg's own progressive script for the image's component count.
        jpeg_simple_progression(&info);
    } else if (kind == JpegKind::Arithmetic) {
        info.arith_code = TRUE;
    } else if (kind == JpegKind::ManyScans) {
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    Bytes row;
    // next_scanline advances with each row written. The row buffer is reused and holds 3 bytes per
    // pixel in RGB or 1 in grey.
    while (info.next_scanline < h) {
        row.clear();
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t c = argb[static_cast<std::size_t>(info.next_scanline) * w + x];
            if (grey) {
                row.push_back(Grey(c));
            } else {
                row.insert(row.end(), {Red(c), Green(c), Blue(c)});
            }
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    // Copies the bytes before the libjpeg state is destroyed; the buffer from jpeg_mem_dest is
    // then released with free.
    Bytes out(memory, memory + size);
    jpeg_destroy_compress(&info);
    std::free(memory);
    return out;
}

// Bottom-up rows; 8 bits: a palette of the picture's colours.
Bytes EncodeBmp(const std::vector<std::uint32_t>& argb, std::uint32_t w, std::uint32_t h,
                std::uint32_t bits) {
    // The 8-bit palette lists the distinct colours in first-seen order. Indices are cast to a
    // byte, so the picture may have at most 256 colours; the quadrants have four.
    std::vector<std::uint32_t> colours;
    if (bits == 8) {
        for (std::uint32_t c : argb) {
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) {
                colours.push_back(c);
            }
        }
    }
    // Rows are padded to 4 bytes. Width 64 at 24 bits gives (1536 + 31) / 32 * 4 = 192 bytes; at 8
    // bits it gives 64.
    const std::uint32_t rowBytes = (w * bits + 31) / 32 * 4;
    // A 14-byte file header and a 40-byte info header, then 4 bytes per palette entry: 54 bytes
    // with no palette, 70 with four colours.
    const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(colours.size());
    Bytes b(offset + rowBytes * h);
    b[0] = 'B';
    b[1] = 'M';
    // Writes, in order: file size, pixel offset, info header size, width, a positive height (rows
    // stored bottom-up), one plane and the bit count. The compression field at 30 stays zero from
    // the buffer's fill; image size and colours used follow.
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, w);
    Put32(b, 22, h);
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 34, rowBytes * h);
    Put32(b, 46, static_cast<std::uint32_t>(colours.size()));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Written little-endian from the masked pixel, each palette entry becomes blue, green,
        // red, zero.
        Put32(b, 54 + 4 * i, colours[i] & 0xFFFFFF);
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        // Image row y goes to stored row h - 1 - y, so the top row ends up last in the file.
        std::uint8_t* row = b.data() + offset + static_cast<std::size_t>(h - 1 - y) * rowBytes;
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t c = argb[static_cast<std::size_t>(y) * w + x];
            if (bits == 8) {
                row[x] =
                    static_cast<std::uint8_t>(std::find(colours.begin(), colours.end(), c) - colours.begin());
            } else if (bits == 24) {
                // Copies the pixel's first bytes in memory order. On a little-endian host these
                // are blue, green, red and, at 32 bits, alpha, which is the BMP order.
                std::memcpy(row + 3 * x, &c, 3);
            } else {
                std::memcpy(row + 4 * x, &c, 4);
            }
        }
    }
    return b;
}

enum class TgaKind { Plain24, Rle32TopDown, MappedRle };

Bytes EncodeTga(const std::vector<std::uint32_t>& argb, std::uint32_t w, std::uint32_t h, TgaKind kind) {
    // The same first-seen palette as in the BMP path, built only for the colour-mapped kind.
    std::vector<std::uint32_t> colours;
    if (kind == TgaKind::MappedRle) {
        for (std::uint32_t c : argb) {
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) {
                colours.push_back(c);
            }
        }
    }
    const bool topDown = kind == TgaKind::Rle32TopDown;
    // Bytes per stored pixel: 3 for plain, 4 with alpha, 1 for a palette index.
    const std::uint32_t pixelBytes = kind == TgaKind::Plain24 ? 3 : kind == TgaKind::Rle32TopDown ? 4 : 1;
    Bytes b(18);
    // Header layout: byte 1 says a colour map follows, and byte 2 is the image type (2 plain true
    // colour, 10 run-length true colour, 9 run-length mapped). Bytes 5-6 give the map length and
    // byte 7 the map entry bits, followed by width, height and pixel bits.
    b[1] = kind == TgaKind::MappedRle ? 1 : 0;
    b[2] = kind == TgaKind::Plain24 ? 2 : kind == TgaKind::Rle32TopDown ? 10 : 9;
    Put16(b, 5, static_cast<std::uint32_t>(colours.size()));
    b[7] = colours.empty() ? 0 : 24;
    Put16(b, 12, w);
    Put16(b, 14, h);
    b[16] = static_cast<std::uint8_t>(pixelBytes * 8);
    // In the descriptor, 0x20 puts the origin at the top and the low bits declare 8 alpha bits for
    // the 32-bit kind.
    b[17] = static_cast<std::uint8_t>((topDown ? 0x20 : 0) | (pixelBytes == 4 ? 8 : 0));
    // Map entries follow the header directly, 3 bytes each in blue, green, red order.
    for (std::uint32_t c : colours) {
        b.insert(b.end(), {Blue(c), Green(c), Red(c)});
    }
    auto pixel = [&](std::uint32_t c) {
        if (pixelBytes == 1) {
            b.push_back(
                static_cast<std::uint8_t>(std::find(colours.begin(), colours.end(), c) - colours.begin()));
        } else {
            b.insert(b.end(), {Blue(c), Green(c), Red(c)});
            if (pixelBytes == 4) {
                b.push_back(Alpha(c));
            }
        }
    };
    for (std::uint32_t i = 0; i < h; ++i) {
        // Bottom-up files write the last image row first.
        const std::uint32_t y = topDown ? i : h - 1 - i;
        const std::uint32_t* row = argb.data() + static_cast<std::size_t>(y) * w;
        for (std::uint32_t x = 0; x < w;) {
            if (kind == TgaKind::Plain24) {
                pixel(row[x++]);
                continue;
            }
            // The run-length kinds write only repeat packets, even for a single pixel, and runs
            // stop at 128 pixels or the row's end. A 64-pixel row of 32 red then 32 green becomes
            // two packets, each a 0x9F header plus one pixel.
            std::uint32_t run = 1;
            while (x + run < w && run < 128 && row[x + run] == row[x]) {
                ++run;
            }
            b.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            pixel(row[x]);
            x += run;
        }
    }
    return b;
}

// Searches from byte 2, past the start-of-image marker, for the first FF followed by the marker
// byte, and returns the position of the FF. It returns 0 if there is none, a value no match can
// give.
std::size_t FindMarker(const Bytes& jpeg, std::uint8_t marker) {
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) {
            return i;
        }
    }
    return 0;
}

} // namespace

// Pixels are stored row-major at y * kWidth + x; the halves split at column 32 and row 16.
std::vector<std::uint32_t> Quadrants(bool alpha) {
    std::vector<std::uint32_t> out(kWidth * kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const bool right = x >= kWidth / 2;
            const bool bottom = y >= kHeight / 2;
            std::uint32_t c =
                bottom ? (right ? 0xFFFFFFFFu : 0xFF0000FFu) : (right ? 0xFF00FF00u : 0xFFFF0000u);
            if (alpha && bottom && right) {
                c = 0x80FFFFFFu;
            }
            out[y * kWidth + x] = c;
        }
    }
    return out;
}

// Lossless entries expect the exact source pixels, and grey entries expect Greys of the opaque
// picture. JPEG entries allow a difference of 8 per channel. Entries flagged with alpha are
// encoded from the half-transparent picture.
std::vector<GoodImage> GoodImages() {
    const std::vector<std::uint32_t> opaque = Quadrants(false);
    const std::vector<std::uint32_t> clear = Quadrants(true);
    const std::vector<std::uint32_t> grey = Greys(opaque);
    return {
        {"png-rgba", EncodePng(clear, kWidth, kHeight, PNG_FORMAT_BGRA), clear, true, 0},
        {"png-rgb", EncodePng(opaque, kWidth, kHeight, PNG_FORMAT_BGR), opaque, false, 0},
        {"png-grey", EncodePng(opaque, kWidth, kHeight, PNG_FORMAT_GRAY), grey, false, 0},
        {"jpeg-baseline", EncodeJpeg(opaque, kWidth, kHeight, JpegKind::Baseline), opaque, false, 8},
        {"jpeg-progressive", EncodeJpeg(opaque, kWidth, kHeight, JpegKind::Progressive), opaque, false, 8},
        {"jpeg-grey", EncodeJpeg(opaque, kWidth, kHeight, JpegKind::Grey), grey, false, 8},
        {"bmp-8", EncodeBmp(opaque, kWidth, kHeight, 8), opaque, false, 0},
        {"bmp-24", EncodeBmp(opaque, kWidth, kHeight, 24), opaque, false, 0},
        {"bmp-32", EncodeBmp(clear, kWidth, kHeight, 32), clear, true, 0},
        {"tga-24", EncodeTga(opaque, kWidth, kHeight, TgaKind::Plain24), opaque, false, 0},
        {"tga-32-rle", EncodeTga(clear, kWidth, kHeight, TgaKind::Rle32TopDown), clear, true, 0},
        {"tga-mapped", EncodeTga(opaque, kWidth, kHeight, TgaKind::MappedRle), opaque, false, 0},
    };
}

std::vector<DamagedImage> DamagedImages() {
    const std::vector<std::uint32_t> opaque = Quadrants(false);
    std::vector<DamagedImage> out;

    // A Huffman table whose 16 code counts add up to 800, with 800 values behind them.
    Bytes jpeg = EncodeJpeg(opaque, kWidth, kHeight, JpegKind::Baseline);
    // The segment holds the marker and length (4 bytes), a class-and-id byte of 0, 16 counts of 50
    // and 800 zero values. The length field counts everything after the marker: 819.
    Bytes dht(4 + 1 + 16 + 800, 0);
    dht[0] = 0xFF;
    dht[1] = 0xC4;
    PutBe16(dht, 2, static_cast<std::uint32_t>(dht.size() - 2));
    std::fill(dht.begin() + 5, dht.begin() + 21, 50);
    // Inserted right after the start-of-image marker, so it is read before the encoder's own
    // tables.
    jpeg.insert(jpeg.begin() + 2, dht.begin(), dht.end());
    out.push_back({"jpeg-huffman-counts", jpeg, "JPEG: Bogus Huffman table"});

    // 172 bytes: a plain 54-byte header with zeros after it.
    Bytes bmp(172, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    Put32(bmp, 2, 172);
    Put32(bmp, 10, 54);
    Put32(bmp, 14, 40);
    Put32(bmp, 18, 16121872);
    Put32(bmp, 22, 12);
    Put16(bmp, 26, 1);
    Put16(bmp, 28, 24);
    out.push_back({"bmp-huge-width", bmp, "BMP: the image is 16121872 x 12 pixels, over the limit"});

    // An 18-byte zero header, then 115 bytes of 0x40 as pixel data; type 2 at 24 bits.
    Bytes tga(133, 0x40);
    std::fill(tga.begin(), tga.begin() + 18, 0);
    tga[2] = 2;
    Put16(tga, 12, 40848);
    Put16(tga, 14, 38050);
    tga[16] = 24;
    out.push_back({"tga-huge-size", tga, "TGA: the image is 40848 x 38050 pixels, over the limit"});

    Bytes gif(77, 0);
    std::memcpy(gif.data(), "GIF89a", 6);
    // Logical screen width and height, little-endian, both set to 0xFFFF.
    Put16(gif, 6, 0xFFFF);
    Put16(gif, 8, 0xFFFF);
    out.push_back({"gif-huge-screen", gif, "GIF images are not read"});

    out.push_back(
        {"psd", Bytes{'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3}, "PSD images are not read"});

    // The bytes are i * 37 + 11 cut to 8 bits (11, 48, 85, ...), and byte 1 is then overwritten
    // with 7.
    Bytes noise(64);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    noise[1] = 7;
    out.push_back({"noise", noise, "not a PNG, JPEG, BMP or TGA image"});

    out.push_back({"png-too-wide",
                   EncodePng(std::vector<std::uint32_t>(9000, 0xFF808080u), 9000, 1, PNG_FORMAT_BGR),
                   "PNG: the image is 9000 x 1 pixels, over the limit"});

    // IHDR follows the 8-byte signature and the chunk's length and type, so width sits at 16 and
    // height at 20. Its CRC at 29 covers the type and 13 data bytes starting at 12, so recomputing
    // it leaves only the sizes wrong.
    Bytes png = EncodePng(opaque, kWidth, kHeight, PNG_FORMAT_BGRA);
    PutBe32(png, 16, 8192);
    PutBe32(png, 20, 8192);
    PutBe32(png, 29, Crc32(png.data() + 12, 17));
    out.push_back({"png-size-without-data", png, "PNG: 8192 x 8192 pixels cannot come from"});

    const std::vector<std::uint32_t> noisy = Noise(64 * 64);
    Bytes pngNoise = EncodePng(noisy, 64, 64, PNG_FORMAT_BGR);
    // Keeps the first half of a 64 x 64 noise PNG; the expected reason is only the prefix.
    Bytes pngCut(pngNoise.begin(), pngNoise.begin() + static_cast<std::ptrdiff_t>(pngNoise.size() / 2));
    out.push_back({"png-cut", pngCut, "PNG: "});
    // Flips one bit in the middle of the full file after the cut copy is taken, so the chunk
    // holding that byte fails its CRC.
    pngNoise[pngNoise.size() / 2] ^= 0x20;
    out.push_back({"png-crc", pngNoise, "CRC error"});

    jpeg = EncodeJpeg(opaque, kWidth, kHeight, JpegKind::Baseline);
    // SOF0 layout: 2 marker bytes, 2 length bytes and 1 precision byte, then height at +5 and
    // width at +7.
    const std::size_t sof = FindMarker(jpeg, 0xC0);
    PutBe16(jpeg, sof + 5, 8192);
    PutBe16(jpeg, sof + 7, 8192);
    out.push_back({"jpeg-size-without-data", jpeg, "JPEG: 8192 x 8192 pixels cannot be coded in"});

    // Half of a 64 x 64 noise JPEG.
    const Bytes jpegNoise = EncodeJpeg(noisy, 64, 64, JpegKind::Baseline);
    out.push_back(
        {"jpeg-cut",
         Bytes(jpegNoise.begin(), jpegNoise.begin() + static_cast<std::ptrdiff_t>(jpegNoise.size() / 2)),
         "JPEG: Premature end of JPEG file"});
    jpeg = EncodeJpeg(opaque, kWidth, kHeight, JpegKind::Arithmetic);
    // Arithmetic coding writes an SOF9 frame marker, 0xC9, laid out like SOF0.
    const std::size_t sofArithmetic = FindMarker(jpeg, 0xC9);
    PutBe16(jpeg, sofArithmetic + 5, 8192);
    PutBe16(jpeg, sofArithmetic + 7, 8192);
    out.push_back({"jpeg-arithmetic-large", jpeg, "JPEG: arithmetic coding is not read"});
    // A 16 x 16 grey image carrying the 694-scan script.
    out.push_back({"jpeg-too-many-scans", EncodeJpeg(opaque, 16, 16, JpegKind::ManyScans),
                   "JPEG: more than 500 scans"});
    out.push_back({"jpeg-too-wide",
                   EncodeJpeg(std::vector<std::uint32_t>(9000 * 8, 0xFF808080u), 9000, 8, JpegKind::Grey),
                   "JPEG: the image is 9000 x 8 pixels, over the limit"});

    // One 24-bit quadrant BMP is the base for three damaged copies.
    bmp = EncodeBmp(opaque, kWidth, kHeight, 24);
    out.push_back({"bmp-cut", Bytes(bmp.begin(), bmp.end() - 10), "BMP: pixel data runs past the end"});
    Bytes bmpTall = bmp;
    // Read as a signed 32-bit height this is the most negative value; its magnitude, 2147483648,
    // is the height the reason names.
    Put32(bmpTall, 22, 0x80000000u);
    out.push_back(
        {"bmp-height-most-negative", bmpTall, "BMP: the image is 64 x 2147483648 pixels, over the limit"});
    Bytes bmpRle = bmp;
    // Offset 30 is the compression field.
    Put32(bmpRle, 30, 1);
    out.push_back({"bmp-rle", bmpRle, "BMP: compression 1 is not read"});

    tga = EncodeTga(Quadrants(true), kWidth, kHeight, TgaKind::Rle32TopDown);
    // 30 bytes keep the 18-byte header and 12 bytes of packets. Each packet here is 5 bytes
    // (header plus BGRA), so the third packet is cut after two bytes.
    out.push_back({"tga-rle-cut", Bytes(tga.begin(), tga.begin() + 30), "TGA: pixel data runs past the end"});
    tga = EncodeTga(opaque, kWidth, kHeight, TgaKind::MappedRle);
    // Offset 3 is the first colour map index; the map holds only four entries.
    Put16(tga, 3, 60000);
    out.push_back({"tga-map-beyond", tga, "TGA: pixel data runs past the end"});
    return out;
}

} // namespace imagetest
