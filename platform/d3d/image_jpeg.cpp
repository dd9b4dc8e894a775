// JPEG through libjpeg-turbo, Huffman-coded (baseline, extended or progressive). Every warning of
// the library (data cut short, corrupt data) counts as an error, the declared size must fit the
// bytes given, and progressive files are held to a number of scans, so a damaged or hostile file
// is refused rather than decoded at length into grey.
#include "platform/d3d/image_decode.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>

namespace platform::d3d {

static_assert(std::endian::native == std::endian::little, "BGRA bytes are read as 0xAARRGGBB words");

namespace {

// A progressive file may be cut into many small scans that each walk every block of the image;
// more than this many are refused (the limit libjpeg-turbo's own tools suggest).
constexpr int kMaxScans = 500;

// Everything the decoder touches after setjmp lives here, outside the frame that calls setjmp.
struct JpegState {
    jpeg_error_mgr errors; // first: the library hands back a pointer to it
    jpeg_decompress_struct info;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool created = false;
};

JpegState& StateOf(j_common_ptr common) {
    return *reinterpret_cast<JpegState*>(common->err);
}

[[noreturn]] void Refuse(j_common_ptr common) {
    JpegState& state = StateOf(common);
    common->err->format_message(common, state.message);
    std::longjmp(state.jump, 1);
}

void OnMessage(j_common_ptr common, int level) {
    if (level < 0) {
        Refuse(common); // a warning: the data is damaged
    }
}

void Silent(j_common_ptr) {}

void LimitScans(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > kMaxScans) {
        JpegState& state = StateOf(common);
        std::snprintf(state.message, sizeof(state.message), "more than %d scans", kMaxScans);
        std::longjmp(state.jump, 1);
    }
}

// A Huffman-coded file spends at least one bit on every block of a component in its first scan
// of that component, so a component of more blocks than the file has bits cannot be whole.
bool BlocksFit(const jpeg_decompress_struct& info, std::size_t size) {
    std::uint64_t most = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        most = std::max<std::uint64_t>(most, static_cast<std::uint64_t>(component.width_in_blocks) *
                                                 component.height_in_blocks);
    }
    return most <= static_cast<std::uint64_t>(size) * 8;
}

// The declared size against the limit and the bytes present; the reason goes to state.message.
// No library call is made here, so nothing jumps past the string's destructor.
bool HeaderRefused(JpegState& state, std::size_t size) {
    const std::string tooLarge = CheckImageSize(state.info.image_width, state.info.image_height);
    if (!tooLarge.empty()) {
        std::snprintf(state.message, sizeof(state.message), "%s", tooLarge.c_str());
        return true;
    }
    // Arithmetic-coded scan data gives no such bound, and where it is cut short the decoder goes
    // on with zeros without a word: a few bytes could keep it busy for a whole large image. The
    // game's images never use it.
    if (state.info.arith_code) {
        std::snprintf(state.message, sizeof(state.message), "arithmetic coding is not read");
        return true;
    }
    if (!BlocksFit(state.info, size)) {
        std::snprintf(state.message, sizeof(state.message), "%u x %u pixels cannot be coded in %zu bytes",
                      state.info.image_width, state.info.image_height, size);
        return true;
    }
    return false;
}

// Decodes into `image`; false with the reason in state.message. Locals are not read after a
// jump back here.
bool Run(JpegState& state, const std::uint8_t* data, std::size_t size, DecodedImage& image) {
    if (setjmp(state.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&state.info);
    state.created = true;
    state.info.progress = &state.progress;
    jpeg_mem_src(&state.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&state.info, TRUE);
    if (HeaderRefused(state, size)) {
        return false;
    }
    state.info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&state.info);
    const std::uint32_t width = state.info.output_width;
    const std::uint32_t height = state.info.output_height;
    image.width = width;
    image.height = height;
    image.hasAlpha = false;
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    while (state.info.output_scanline < height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            image.pixels.data() + static_cast<std::size_t>(state.info.output_scanline) * width);
        jpeg_read_scanlines(&state.info, &row, 1);
    }
    jpeg_finish_decompress(&state.info);
    return true;
}

} // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error) {
    JpegState state{};
    state.info.err = jpeg_std_error(&state.errors);
    state.errors.error_exit = Refuse;
    state.errors.emit_message = OnMessage;
    state.errors.output_message = Silent;
    state.progress.progress_monitor = LimitScans;
    const bool ok = Run(state, data, size, image);
    if (state.created) {
        jpeg_destroy_decompress(&state.info);
    }
    if (!ok) {
        error = std::string("JPEG: ") + state.message;
        image = DecodedImage{};
    }
    return ok;
}

} // namespace platform::d3d
