// One move of a volume slider: TAudioSet::SetVolume with its fresh search
// of lines and controls, on the ALSA backend over an in-process laptop card
// (the card's events handled and its lines built again at every call, as
// with a real card), and how often the card's mixer is opened. A slider
// drag sends dozens of these a second.

#include "BenchRun.h"
#include "InProcessAlsaCards.h"
#include "TAudioSet.h"

namespace {

void BM_SetVolumeOnAlsa(benchmark::State& state)
{
    std::map<int, InProcessCard> cards{{0, LaptopCard()}};
    auto source = std::make_unique<InProcessAlsaCards>(cards);
    const InProcessAlsaCards& opened = *source;
    const std::unique_ptr<Mixer::Backend> backend = Mixer::MakeAlsaBackend(std::move(source));
    const TAudioSet audio(*backend);
    int value = 0;
    for (auto _ : state) {
        audio.SetVolume(TAudioSet::RecordingMicrophone, value);
        value = (value + 997) % 65536;
    }
    state.counters["opens"] =
        benchmark::Counter(opened.opens(), benchmark::Counter::kAvgIterations);
    audio.SetVolume(TAudioSet::RecordingMicrophone, 65535);
    if (cards[0].element("Mic")->capture[0] != cards[0].element("Mic")->maximum)
        state.SkipWithError("the volume was not written");
}
BENCHMARK(BM_SetVolumeOnAlsa)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(1));

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
