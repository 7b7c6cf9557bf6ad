/*
 * Codes live pictures to VP8 and back through libvpx, with its own conversion between RGB32
 * QImages and I420 planes. The encoder converts each picture into one I420 buffer that it
 * allocates once, hands it to libvpx and returns the last frame packet that the call produced. A
 * keyframe is forced until one comes out, starting with the first picture. The decoder checks a
 * keyframe's stated size before decoding, then converts the last decoded image that fits the bound
 * back to RGB32.
 */
#include "Vp8Codec.h"

#include <vpx/vp8cx.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>

namespace {

// The fixed-point sums below can fall outside a byte, for example red and blue chroma of saturated
// colours, so every plane sample goes through this clamp.
uint8_t clamp8(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// BT.601 studio range, a chroma sample per 2 × 2 pixels.
void toI420(const QImage& rgb, vpx_image_t& image)
{
    // Precondition: rgb is Format_RGB32 and at least the vpx image's size, since rows are read as
    // QRgb up to d_w and d_h. Luma uses coefficients scaled by 256 with +128 for rounding, then
    // the studio offset of 16. White traces as 220 × 255 + 128 = 56228, shifted right by 8 gives
    // 219, plus 16 gives 235; black gives 16.
    const int width = static_cast<int>(image.d_w);
    const int height = static_cast<int>(image.d_h);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uint8_t* luma = image.planes[VPX_PLANE_Y] + y * image.stride[VPX_PLANE_Y];
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            luma[x] = clamp8(((66 * qRed(p) + 129 * qGreen(p) + 25 * qBlue(p) + 128) >> 8) + 16);
        }
    }
    // Each chroma sample is taken from the top-left pixel of its 2 × 2 block and not averaged.
    // Halving is rounded up and indices are clamped so odd sizes work: a width of 5 gives 3 chroma
    // columns, the third taken from x = 4.
    for (int y = 0; y < (height + 1) / 2; ++y) {
        const auto* line =
            reinterpret_cast<const QRgb*>(rgb.constScanLine(std::min(2 * y, height - 1)));
        uint8_t* u = image.planes[VPX_PLANE_U] + y * image.stride[VPX_PLANE_U];
        uint8_t* v = image.planes[VPX_PLANE_V] + y * image.stride[VPX_PLANE_V];
        for (int x = 0; x < (width + 1) / 2; ++x) {
            const QRgb p = line[std::min(2 * x, width - 1)];
            // Grey pixels give 128 in both chroma planes: for white the U weights sum to −38 − 74
            // + 112 = 0, so (0 + 128) >> 8 + 128 = 128.
            u[x] = clamp8(((-38 * qRed(p) - 74 * qGreen(p) + 112 * qBlue(p) + 128) >> 8) + 128);
            v[x] = clamp8(((112 * qRed(p) - 94 * qGreen(p) - 18 * qBlue(p) + 128) >> 8) + 128);
        }
    }
}

// The inverse of toI420: 298 is 255/219 scaled by 256, which stretches studio-range luma back to
// full range. Luma 235 with neutral chroma gives c = 298 × 219 = 65262, and (65262 + 128) >> 8 =
// 255.
QImage fromI420(const vpx_image_t& image)
{
    const int width = static_cast<int>(image.d_w);
    const int height = static_cast<int>(image.d_h);
    QImage rgb(width, height, QImage::Format_RGB32);
    // A failed allocation yields a null image, which decode() returns as its failure result.
    if (rgb.isNull())
        return rgb;
    for (int y = 0; y < height; ++y) {
        const uint8_t* luma = image.planes[VPX_PLANE_Y] + y * image.stride[VPX_PLANE_Y];
        // Two luma rows share each chroma row, and two columns share each chroma sample through x
        // / 2.
        const uint8_t* u = image.planes[VPX_PLANE_U] + (y / 2) * image.stride[VPX_PLANE_U];
        const uint8_t* v = image.planes[VPX_PLANE_V] + (y / 2) * image.stride[VPX_PLANE_V];
        auto* line = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int c = 298 * (luma[x] - 16);
            const int d = u[x / 2] - 128;
            const int e = v[x / 2] - 128;
            line[x] =
                qRgb(clamp8((c + 409 * e + 128) >> 8), clamp8((c - 100 * d - 208 * e + 128) >> 8),
                     clamp8((c + 516 * d + 128) >> 8));
        }
    }
    return rgb;
}

} // namespace

// Any failure below leaves m_valid false, so encode() refuses every picture; valid() lets the
// caller find out.
Vp8Encoder::Vp8Encoder(int width, int height, int kilobitsPerSecond)
    : m_codec(std::make_unique<vpx_codec_ctx_t>()), m_width(width), m_height(height)
{
    vpx_codec_enc_cfg_t config;
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        return;
    config.g_w = static_cast<unsigned>(width);
    config.g_h = static_cast<unsigned>(height);
    // The timebase is one frame at 15 frames a second, matching the pts step of 1 and duration of
    // 1 in encode().
    config.g_timebase = {1, FramesPerSecond};
    config.rc_target_bitrate = static_cast<unsigned>(kilobitsPerSecond);
    config.rc_end_usage = VPX_CBR;
    // No lag means each encode call gives its output at once rather than holding frames for
    // look-ahead.
    config.g_lag_in_frames = 0;
    config.g_error_resilient = VPX_ERROR_RESILIENT_DEFAULT;
    config.kf_mode = VPX_KF_AUTO;
    // With KeyframeEveryFrames at 30 and 15 frames a second, an automatic keyframe comes at least
    // every 2 s.
    config.kf_max_dist = KeyframeEveryFrames;
    config.g_threads = 1;
    if (vpx_codec_enc_init(m_codec.get(), vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        return;
    // The cpu-used control trades coding quality for encoding speed in real-time mode.
    vpx_codec_control(m_codec.get(), VP8E_SET_CPUUSED, 12);
    // The one I420 buffer that toI420 fills for every picture, with planes aligned to 16 bytes.
    m_image = vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 16);
    m_valid = m_image != nullptr;
}

// The codec context is destroyed only when m_valid is set; the image buffer is freed whenever it
// was allocated.
Vp8Encoder::~Vp8Encoder()
{
    if (m_image)
        vpx_img_free(m_image);
    if (m_valid)
        vpx_codec_destroy(m_codec.get());
}

std::optional<CodedFrame> Vp8Encoder::encode(const QImage& picture)
{
    if (!m_valid || picture.isNull())
        return std::nullopt;
    // A picture of another size is scaled to the encoder's size without keeping its aspect ratio,
    // so toI420's size precondition holds.
    QImage rgb = picture.size() == QSize(m_width, m_height)
                     ? picture.convertToFormat(QImage::Format_RGB32)
                     : picture.scaled(m_width, m_height).convertToFormat(QImage::Format_RGB32);
    toI420(rgb, *m_image);
    // A forced keyframe is asked for on every call until one actually comes out, not just on the
    // first call after requestKeyframe().
    const vpx_enc_frame_flags_t flags = m_keyframeWanted ? VPX_EFLAG_FORCE_KF : 0;
    if (vpx_codec_encode(m_codec.get(), m_image, m_pts++, 1, flags, VPX_DL_REALTIME) !=
        VPX_CODEC_OK)
        return std::nullopt;
    std::optional<CodedFrame> frame;
    vpx_codec_iter_t iterator = nullptr;
    // Non-frame packets such as statistics are skipped; if several frame packets came out, only
    // the last is returned.
    while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(m_codec.get(), &iterator)) {
        if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
            continue;
        const auto* data = static_cast<const uint8_t*>(packet->data.frame.buf);
        frame = CodedFrame{{data, data + packet->data.frame.sz},
                           (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0};
    }
    // The request is cleared only by a keyframe that was produced, so a dropped frame carries the
    // request to the next picture; an automatic keyframe clears it as well.
    if (frame && frame->keyframe)
        m_keyframeWanted = false;
    return frame;
}

Vp8Decoder::Vp8Decoder() : m_codec(std::make_unique<vpx_codec_ctx_t>())
{
    // A failed init leaves m_valid false, and decode() then returns null images.
    m_valid = vpx_codec_dec_init(m_codec.get(), vpx_codec_vp8_dx(), nullptr, 0) == VPX_CODEC_OK;
}

Vp8Decoder::~Vp8Decoder()
{
    if (m_valid)
        vpx_codec_destroy(m_codec.get());
}

QImage Vp8Decoder::decode(const std::vector<uint8_t>& coded)
{
    // An empty buffer is refused before it reaches libvpx.
    if (!m_valid || coded.empty())
        return {};
    // A keyframe says its size: too large, it is not decoded at all.
    vpx_codec_stream_info_t info{};
    info.sz = sizeof info;
    // Only keyframes carry their dimensions, so only they can be refused here. A failed peek does
    // not refuse the data; vpx_codec_decode judges it instead.
    if (vpx_codec_peek_stream_info(vpx_codec_vp8_dx(), coded.data(),
                                   static_cast<unsigned>(coded.size()), &info) == VPX_CODEC_OK &&
        info.is_kf && (info.w > MaxWidth || info.h > MaxHeight))
        return {};
    if (vpx_codec_decode(m_codec.get(), coded.data(), static_cast<unsigned>(coded.size()), nullptr,
                         0) != VPX_CODEC_OK)
        return {};
    QImage picture;
    vpx_codec_iter_t iterator = nullptr;
    while (const vpx_image_t* image = vpx_codec_get_frame(m_codec.get(), &iterator)) {
        // The bound is checked again on each decoded image, since inter frames pass the peek
        // unchecked; when several images come out, the last one within bounds is returned.
        if (image->d_w <= MaxWidth && image->d_h <= MaxHeight)
            picture = fromI420(*image);
    }
    return picture;
}
