#pragma once

// The picture a microphone shows without a camera: 320 × 240, moving colour
// bars, the user's number and the frame counter as digits, and the same two
// numbers as rows of black and white blocks at the bottom that stay readable
// after coding and scaling, so a watcher's picture can be checked.

#include <QImage>

#include <cstdint>
#include <optional>

namespace TestPattern {

constexpr int Width = 320;
constexpr int Height = 240;

// The pattern's frame for the user at a frame counter (which wraps at 65,536).
QImage Frame(uint32_t user, uint32_t counter);

struct Reading
{
    uint32_t user = 0;
    uint16_t counter = 0;
};

// The numbers of a pattern picture of any size; nullopt when the blocks do
// not read as black and white (not a pattern, or too damaged).
std::optional<Reading> Read(const QImage& picture);

} // namespace TestPattern
