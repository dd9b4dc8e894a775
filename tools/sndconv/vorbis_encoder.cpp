/*
 * Encodes the interleaved float samples of a WavData into one Ogg Vorbis stream in memory. A VBR
 * encoder is set up first and its three header packets are flushed onto pages of their own. Audio
 * is then fed in slices of at most kBlockFrames frames, each split into one buffer per channel.
 * Finished analysis blocks become packets, packets become pages, and each page is appended to out.
 * A final zero-length write marks the end of the input. The stream state is cleared in reverse
 * order of setup.
 */
#include "tools/sndconv/vorbis_encoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace sndconv {
namespace {

constexpr int kSerialNumber = 0x4B62;
constexpr std::size_t kBlockFrames = 1024;

void AppendPage(const ogg_page& page, std::vector<std::uint8_t>* out) {
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

} // namespace

bool EncodeOggVorbis(const WavData& wav, float quality, std::vector<std::uint8_t>* out, std::string* error) {
    // The 1..8 channel range is checked here, before any libvorbis state exists, so an early
    // return needs no cleanup.
    if (wav.channels < 1 || wav.channels > 8 || wav.rate == 0) {
        *error = "unsupported channel count or rate";
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, wav.channels, static_cast<long>(wav.rate), quality) != 0) {
        // Only info has been initialised at this point, so it is the only state to clear.
        vorbis_info_clear(&info);
        *error = "the encoder does not support this rate and channel count";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "sndconv");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state os;
    ogg_stream_init(&os, kSerialNumber);

    // Cleared only once setup has succeeded, so a failed call leaves the caller's buffer
    // untouched.
    out->clear();
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page page;
    // Flushing forces the headers out as complete pages, so the first audio packet starts on a new
    // page, as Ogg Vorbis requires.
    while (ogg_stream_flush(&os, &page) != 0) {
        AppendPage(page, out);
    }

    const std::size_t frames = wav.Frames();
    std::size_t done = 0;
    bool ended = false;
    while (!ended) {
        // The slices run 1024 frames until the input is used up. For example, 2500 frames give
        // 1024, 1024 and 452, and then one pass with n == 0.
        const std::size_t n = std::min(kBlockFrames, frames - done);
        if (n == 0) {
            // A write of zero frames tells libvorbis that the input has ended, so it can emit the
            // last packets with the end-of-stream flag.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                for (int c = 0; c < wav.channels; ++c) {
                    // Converts from interleaved frame-major order to libvorbis's per-channel
                    // arrays. Sample i of channel c is at (done + i) * channels + c.
                    buffer[c][i] = wav.samples[(done + i) * static_cast<std::size_t>(wav.channels) +
                                               static_cast<std::size_t>(c)];
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                // Pages are copied until one carries the end-of-stream flag, which also ends the
                // outer loop.
                while (!ended && ogg_stream_pageout(&os, &page) != 0) {
                    AppendPage(page, out);
                    ended = ogg_page_eos(&page) != 0;
                }
            }
        }
        // If no page with the end-of-stream flag came out through pageout, this flush writes the
        // partial pages that are left. ended is then forced true so the loop stops.
        if (n == 0 && !ended) {
            // Everything was handed over; drain whatever pages are left.
            while (ogg_stream_flush(&os, &page) != 0) {
                AppendPage(page, out);
                ended = ended || ogg_page_eos(&page) != 0;
            }
            ended = true;
        }
    }

    ogg_stream_clear(&os);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

} // namespace sndconv
