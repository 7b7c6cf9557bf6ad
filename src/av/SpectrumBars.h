#pragma once

// The spectrum display's arithmetic: bars from the control's buffer of
// 16-bit (real, imaginary) pairs, and a bar's height in its picture.

#include <array>
#include <cstdint>

using SpectrumBarValues = std::array<int32_t, 8>;

// Pair j of the first eight gives bar j the integer square root of
// re² + im², worked out in 64 bits so that (-32768, -32768) is a full bar;
// bars beyond the pairs keep their values.
void TakeSpectrum(SpectrumBarValues& bars, const int16_t* values, int32_t count);

// The rows of a bar picture imageHeight high that a value shows: full scale
// is 255, at most the whole picture.
int SpectrumBarHeight(int imageHeight, int32_t value);
