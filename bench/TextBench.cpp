// The GBK codec sits on every message that crosses a library or the wire.

#include "BenchRun.h"
#include "Gbk.h"
#include "TextUtils.h"

#include <benchmark/benchmark.h>

namespace {

const QString Line = QStringLiteral("<FONT STYLE=\"font:10pt 宋体;color:#000000\">大家好，欢迎来到"
                                    "Tivano 视频聊天室！/:01/:02 今晚八点不见不散</FONT>");

void BM_GbkEncode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Gbk::encode(Line));
}
BENCHMARK(BM_GbkEncode);

void BM_GbkDecode(benchmark::State& state)
{
    const QByteArray bytes = Gbk::encode(Line);
    for (auto _ : state)
        benchmark::DoNotOptimize(Gbk::decode(bytes));
}
BENCHMARK(BM_GbkDecode);

void BM_ShortenText(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ShortenText(Line, 40));
}
BENCHMARK(BM_ShortenText);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
