#pragma once

// The spectrum a frame shows: the loudest peak of the last 2,048 samples
// (48 kHz) in each of eight bands, with edges at 0, 125, 250, 500, 1000,
// 2000, 4000, 8000 and 24000 Hz, from -60 dBFS (0) to 0 dBFS (255).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class SpectrumAnalyser
{
public:
    static constexpr int Bands = 8;
    static constexpr int WindowSamples = 2048;
    static constexpr std::array<int, Bands + 1> EdgesHz{0,    125,  250,  500,  1000,
                                                        2000, 4000, 8000, 24000};

    SpectrumAnalyser();
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // Silence again, as at the start.
    void reset();
    // Takes decoded samples in; the oldest beyond the window fall out.
    void add(const int16_t* samples, size_t count);
    // The eight band values of the window now.
    std::array<uint8_t, Bands> bands();
    // The band of a frequency, -1 past the last edge.
    static int BandOf(double hz);

private:
    std::vector<float> m_window; // a ring of WindowSamples
    size_t m_next = 0;
    float* m_in = nullptr;
    void* m_out = nullptr; // fftwf_complex[WindowSamples / 2 + 1]
    void* m_plan = nullptr;
};
