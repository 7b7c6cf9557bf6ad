/*
 * Keeps the last 2,048 samples in a ring. On request, it windows them, runs an FFTW
 * real-to-complex transform planned once in the constructor, and reduces each of the eight bands
 * to its loudest bin on a 0 to 255 scale. Plans are made and destroyed under one process-wide
 * mutex.
 */
#include "Spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

constexpr double SampleRate = 48000;

} // namespace

SpectrumAnalyser::SpectrumAnalyser() : m_window(WindowSamples, 0.0f)
{
    const std::lock_guard lock(plannerMutex());
    m_in = fftwf_alloc_real(WindowSamples);
    // A real transform of N samples gives N / 2 + 1 complex bins, numbered 0 to 1024 here.
    auto* out = fftwf_alloc_complex(WindowSamples / 2 + 1);
    m_out = out;
    m_plan = fftwf_plan_dft_r2c_1d(WindowSamples, m_in, out, FFTW_ESTIMATE);
}

SpectrumAnalyser::~SpectrumAnalyser()
{
    const std::lock_guard lock(plannerMutex());
    fftwf_destroy_plan(static_cast<fftwf_plan>(m_plan));
    fftwf_free(m_in);
    fftwf_free(m_out);
}

void SpectrumAnalyser::reset()
{
    std::fill(m_window.begin(), m_window.end(), 0.0f);
    m_next = 0;
}

void SpectrumAnalyser::add(const int16_t* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        m_window[m_next] = samples[i] / 32768.0f;
        // The write position wraps, so once more than 2,048 samples have arrived, m_next points at
        // the oldest one.
        m_next = (m_next + 1) % WindowSamples;
    }
}

std::array<uint8_t, SpectrumAnalyser::Bands> SpectrumAnalyser::bands()
{
    // A Hann window over the samples in order, oldest first.
    for (int i = 0; i < WindowSamples; ++i) {
        // The Hann weight is 0 at both ends and 1 in the middle; reading from m_next takes the
        // ring oldest first.
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (WindowSamples - 1));
        m_in[i] = static_cast<float>(m_window[(m_next + i) % WindowSamples] * hann);
    }
    fftwf_execute(static_cast<fftwf_plan>(m_plan));
    const auto* out = static_cast<const fftwf_complex*>(m_out);
    std::array<double, Bands> peak{};
    for (int bin = 1; bin <= WindowSamples / 2; ++bin) {
        // Bins are 48000 / 2048 ≈ 23.4 Hz apart: bin 6 is 140.6 Hz, in band 1, and bin 1024 is
        // 24000 Hz, which BandOf puts in the last band. Bin 0, the constant level, is skipped.
        const int band = BandOf(bin * SampleRate / WindowSamples);
        if (band < 0)
            continue;
        // A full-scale sine gives 1: the window's gain of one half undone.
        const double amplitude = 4 * std::hypot(out[bin][0], out[bin][1]) / WindowSamples;
        peak[static_cast<size_t>(band)] = std::max(peak[static_cast<size_t>(band)], amplitude);
    }
    std::array<uint8_t, Bands> values{};
    for (int band = 0; band < Bands; ++band) {
        // The floor of 1e-9 keeps log10 away from zero. A peak of 0.5 is -6.0 dB, giving (-6.0 +
        // 60) / 60 × 255 ≈ 229; -60 dB or below gives 0.
        const double db = 20 * std::log10(std::max(peak[static_cast<size_t>(band)], 1e-9));
        values[static_cast<size_t>(band)] =
            static_cast<uint8_t>(std::lround(std::clamp((db + 60) / 60, 0.0, 1.0) * 255));
    }
    return values;
}

int SpectrumAnalyser::BandOf(double hz)
{
    for (int band = 0; band < Bands; ++band) {
        if (hz >= EdgesHz[static_cast<size_t>(band)] && hz < EdgesHz[static_cast<size_t>(band) + 1])
            return band;
    }
    // Band edges are half-open, except that exactly 24000 Hz falls into the last band.
    return hz == EdgesHz.back() ? Bands - 1 : -1;
}
