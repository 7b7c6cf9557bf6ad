/*
 * Turns the control's pairs into eight bar values and scales a value to rows of a bar picture.
 */
#include "SpectrumBars.h"

#include <algorithm>
#include <cmath>

void TakeSpectrum(SpectrumBarValues& bars, const int16_t* values, int32_t count)
{
    // An odd count drops its last value: count 5 gives 2 pairs.
    const int32_t pairs = std::min<int32_t>(count / 2, static_cast<int32_t>(bars.size()));
    for (int32_t j = 0; j < pairs; ++j) {
        const int64_t re = values[2 * j];
        const int64_t im = values[2 * j + 1];
        const int64_t power = re * re + im * im;
        auto root = static_cast<int64_t>(std::sqrt(static_cast<double>(power)));
        // The floating root may be one off either way near a square.
        while (root * root > power)
            --root;
        while ((root + 1) * (root + 1) <= power)
            ++root;
        bars[static_cast<size_t>(j)] = static_cast<int32_t>(root);
    }
}

int SpectrumBarHeight(int imageHeight, int32_t value)
{
    if (value <= 0 || imageHeight <= 0)
        return 0;
    // A picture 40 high and value 100 give 4000 / 255 = 15 rows; any value from 255 up gives all
    // 40.
    return static_cast<int>(std::min<int64_t>(int64_t(imageHeight) * value / 255, imageHeight));
}
