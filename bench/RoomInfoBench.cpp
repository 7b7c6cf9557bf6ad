// "房间信息" as the owner opens it: the first opening (the dialog made, its
// font list filled, loaded and painted) and a later one (loaded into the
// kept dialog and painted), in a process whose font database is warm, as
// the room's font row leaves it.

#include "BenchRun.h"
#include "TfrmRoomInfo.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTest>

#include <memory>

namespace {

RoomSettingsCopy roomSettings()
{
    RoomSettingsCopy settings;
    settings.record = QByteArray(136, '\0');
    settings.roomName = QStringLiteral("演示房间");
    settings.masterId = 10003;
    settings.viceOwners = {10017, 0, 0, 0};
    settings.giftSpeed = 100;
    settings.allowPublicChat = true;
    settings.allowPrivateChat = true;
    return settings;
}

RoomTextsCopy roomTexts()
{
    RoomTextsCopy texts;
    texts.welcome = QStringLiteral("欢迎光临{style}font:bold 12pt 宋体;color:#ff0000");
    texts.notices = {QStringLiteral("<b>文明聊天</b>"), QStringLiteral("欢迎"),
                     QStringLiteral("规则")};
    return texts;
}

void openAndPaint(TfrmRoomInfo& dialog)
{
    dialog.LoadRoomInfo(roomSettings(), roomTexts(), 50, 100);
    dialog.repaint();
}

void BM_FirstOpeningUntilPainted(benchmark::State& state)
{
    QFontDatabase::families(); // the room's font row has read them already
    QWidget room;
    for (auto _ : state) {
        auto dialog = std::make_unique<TfrmRoomInfo>(&room);
        openAndPaint(*dialog);
        state.PauseTiming();
        dialog.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstOpeningUntilPainted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(20));

void BM_LaterOpeningUntilPainted(benchmark::State& state)
{
    QWidget room;
    TfrmRoomInfo dialog(&room);
    openAndPaint(dialog);
    for (auto _ : state) {
        dialog.hide();
        openAndPaint(dialog);
    }
}
BENCHMARK(BM_LaterOpeningUntilPainted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(100));

} // namespace

int main(int argc, char** argv)
{
    return RunInstalledBenchmarks<QApplication>(argc, argv, TIVANO_DIST_DIR);
}
