// The user list with thousands of users, painted with the installation's
// pictures: a burst of arrivals until the list is shown, one row moved by a
// type change, one search keystroke, and the heap each thousand users take.

#include "BenchRun.h"
#include "RoomUsers.h"
#include "TUserListPanel.h"
#include "TgSkarn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <malloc.h>

#include <memory>

namespace {

TUserListItem someone(int32_t id)
{
    static const int16_t types[] = {1, 1, 1, 1, 30, 49, 50, 70, 255};
    static const int16_t levels[] = {100, 1010, 1020, 1030, 1050, 1090, 2014, 2500};
    static const QString names[] = {QStringLiteral("张三"), QStringLiteral("李四"),
                                    QStringLiteral("王五"), QStringLiteral("赵六"),
                                    QStringLiteral("小明"), QStringLiteral("阿花")};
    TUserListItem user;
    user.UserID = id;
    user.NickName = names[id % 6] + QString::number(id);
    user.UserType = types[id % 9];
    user.UserLevel = levels[id % 8];
    user.MicMode = static_cast<int16_t>(id % 13 == 0 ? 2 : 0);
    user.FaceIndex = static_cast<int16_t>(id % 39);
    return user;
}

struct ListOnScreen
{
    ListOnScreen() : panel(users, data.imgLstUserOrder, data.PngSeal, data.pngUserList)
    {
        panel.resize(220, 500);
        panel.show();
        (void)QTest::qWaitForWindowExposed(&panel);
    }
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            users.AddUser(someone(10000 + i));
    }

    TgSkarn data;
    RoomUsers users{data.sealList, data.PngSeal};
    TUserListPanel panel;
};

void BM_ArrivalBurstUntilShown(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<ListOnScreen>();
        state.ResumeTiming();
        list->fill(static_cast<int>(state.range(0)));
        QCoreApplication::processEvents();
        list->panel.lvList->viewport()->repaint();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArrivalBurstUntilShown)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));

void BM_RowMovedByATypeChange(benchmark::State& state)
{
    ListOnScreen list;
    list.fill(5000);
    int16_t type = 1;
    for (auto _ : state) {
        type = type == 1 ? 50 : 1;
        list.users.SetUserType(12345, type);
    }
}
BENCHMARK(BM_RowMovedByATypeChange)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));

void BM_SearchKeystroke(benchmark::State& state)
{
    ListOnScreen list;
    list.fill(5000);
    list.panel.activateWindow();
    (void)QTest::qWaitForWindowActive(&list.panel);
    list.panel.edtSearch->setFocus();
    bool initials = true;
    for (auto _ : state) {
        list.panel.edtSearch->setText(initials ? QStringLiteral("zs") : QStringLiteral("zhang"));
        initials = !initials;
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(0.5));

void BM_HeapPerThousandUsers(benchmark::State& state)
{
    for (auto _ : state) {
        if (MeasuredInOwnProcess(state, "BM_HeapPerThousandUsers"))
            continue;
        ListOnScreen list;
        QCoreApplication::processEvents();
        const auto before = static_cast<double>(mallinfo2().uordblks);
        list.fill(1000);
        QCoreApplication::processEvents();
        list.panel.lvList->viewport()->repaint();
        const auto after = static_cast<double>(mallinfo2().uordblks);
        state.counters["KB_per_1000"] = (after - before) / 1024;
    }
}
BENCHMARK(BM_HeapPerThousandUsers)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunInstalledBenchmarks<QApplication>(argc, argv, TIVANO_DIST_DIR);
}
