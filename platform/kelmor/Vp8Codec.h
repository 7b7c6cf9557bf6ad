#pragma once

// VP8 through libvpx for live pictures: a real-time encoder (15 frames a
// second, a keyframe at least every 2 s or when asked) and a decoder that
// gives RGB pictures.

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct vpx_codec_ctx;
struct vpx_image;

struct CodedFrame
{
    std::vector<uint8_t> bytes;
    bool keyframe = false;
};

class Vp8Encoder
{
public:
    static constexpr int FramesPerSecond = 15;
    static constexpr int KeyframeEveryFrames = 2 * FramesPerSecond;

    Vp8Encoder(int width, int height, int kilobitsPerSecond = 400);
    ~Vp8Encoder();
    Vp8Encoder(const Vp8Encoder&) = delete;
    Vp8Encoder& operator=(const Vp8Encoder&) = delete;

    bool valid() const { return m_valid; }
    // The next keyframe comes at the next picture.
    void requestKeyframe() { m_keyframeWanted = true; }
    // Codes a picture of the encoder's size (another size is scaled to it);
    // nullopt when the encoder failed or dropped the frame.
    std::optional<CodedFrame> encode(const QImage& picture);

private:
    std::unique_ptr<vpx_codec_ctx> m_codec;
    vpx_image* m_image = nullptr;
    int m_width;
    int m_height;
    int64_t m_pts = 0;
    bool m_keyframeWanted = true;
    bool m_valid = false;
};

class Vp8Decoder
{
public:
    // Pictures past this size are refused before they are decoded: a
    // publisher may not make its watchers allocate without bound.
    static constexpr int MaxWidth = 1280;
    static constexpr int MaxHeight = 720;

    Vp8Decoder();
    ~Vp8Decoder();
    Vp8Decoder(const Vp8Decoder&) = delete;
    Vp8Decoder& operator=(const Vp8Decoder&) = delete;

    bool valid() const { return m_valid; }
    // The picture of a coded frame; a null image when it does not decode or
    // is larger than the bound.
    QImage decode(const std::vector<uint8_t>& coded);

private:
    std::unique_ptr<vpx_codec_ctx> m_codec;
    bool m_valid = false;
};
