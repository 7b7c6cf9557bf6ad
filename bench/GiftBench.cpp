// The gift catalogues, panel, group gift and seals: both catalogues of 500
// gifts each read with their pictures and handed over, the panel filled with
// 500 gifts, the group-gift dialog filled with 5,000 users until painted, and
// the seal dialog opened on 500 seals.

#include "BenchRun.h"
#include "Gbk.h"
#include "ImageList.h"
#include "SealCatalogue.h"
#include "TGiftInfoManager.h"
#include "TGiftPanel.h"
#include "TfrmGiveGroupGift.h"
#include "TfrmSeal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int Gifts = 500;

// A catalogue of 500 gifts over the six groups with a picture each.
QString writeCatalogue(const QTemporaryDir& folder, const QString& name, int firstId)
{
    // Gifts are dealt round-robin over six groups: group g takes indices g−1, g+5 and so on. Of
    // the 500 gifts, groups 1 and 2 get 84 each and groups 3 to 6 get 83 each.
    QString xml = QStringLiteral("<gifts>");
    for (int group = 1; group <= 6; ++group) {
        xml += QStringLiteral("<group id=\"%1\">").arg(group);
        for (int i = group - 1; i < Gifts; i += 6) {
            // Placeholder %1 fills both the id and the name, so gift 1003 is named 礼物1003. Its
            // value is i × 10.
            xml += QStringLiteral("<gift id=\"%1\" unit=\"朵\" type=\"1\" name=\"礼物%1\" "
                                  "value=\"%2\"/>")
                       .arg(firstId + i)
                       .arg(i * 10);
        }
        xml += QStringLiteral("</group>");
    }
    xml += QStringLiteral("</gifts>");
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(xml.toUtf8());
    // There is one 30×30 BMP per gift, named by GiftPictureName of its id, in the same folder as
    // the XML. The hue i % 360 varies the pictures.
    QImage picture(30, 30, QImage::Format_RGB32);
    for (int i = 0; i < Gifts; ++i) {
        picture.fill(QColor::fromHsv(i % 360, 180, 220));
        picture.save(folder.filePath(GiftPictureName(firstId + i)), "BMP");
    }
    return path;
}

void BM_BothCataloguesWithPictures(benchmark::State& state)
{
    QTemporaryDir folder;
    // The id ranges 1000–1499 and 2000–2499 keep the two catalogues' ids and picture files apart
    // within the one folder.
    const QString gifts = writeCatalogue(folder, QStringLiteral("gift.xml"), 1000);
    const QString world = writeCatalogue(folder, QStringLiteral("WorldGift.xml"), 2000);
    for (auto _ : state) {
        // Each iteration reads, parses and adopts both catalogues into fresh managers.
        // DoNotOptimize keeps the picture counts from being discarded.
        TGiftInfoManager giftManager;
        TGiftInfoManager worldManager;
        giftManager.Adopt(TGiftInfoManager::Read(gifts));
        worldManager.Adopt(TGiftInfoManager::Read(world));
        benchmark::DoNotOptimize(giftManager.Pictures().count() + worldManager.Pictures().count());
    }
}
BENCHMARK(BM_BothCataloguesWithPictures)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1));

void BM_PanelLoadGifts(benchmark::State& state)
{
    QTemporaryDir folder;
    TGiftInfoManager manager;
    // The catalogue is read once, outside the timing, so only LoadGifts and the layout that
    // follows are measured.
    manager.Adopt(TGiftInfoManager::Read(writeCatalogue(folder, QStringLiteral("gift.xml"), 1000)));
    TGiftPanel panel;
    panel.show();
    for (auto _ : state) {
        panel.LoadGifts(manager.catalogue(), manager.Pictures());
        QApplication::processEvents(); // the lists lay out their items
    }
}
BENCHMARK(BM_PanelLoadGifts)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1));

void BM_GroupGiftSetUsers(benchmark::State& state)
{
    QTemporaryDir folder;
    TGiftInfoManager manager;
    manager.Adopt(TGiftInfoManager::Read(writeCatalogue(folder, QStringLiteral("gift.xml"), 1000)));
    ImageList pictures{16, 16};
    for (int i = 0; i < 8; ++i)
        pictures.add(QPixmap(16, 16));
    QList<TUserListItem> users;
    // The users get ids 100000–104999. Every third user (i % 3 == 0) has level 1010 and the rest
    // 100, and SortKey cycles through 0–6.
    for (int i = 0; i < 5000; ++i) {
        TUserListItem user;
        user.UserID = 100000 + i;
        user.setNickName(QStringLiteral("听众%1").arg(i));
        user.UserType = 1;
        user.UserLevel = static_cast<int16_t>(i % 3 ? 100 : 1010);
        user.SortKey = static_cast<int16_t>(i % 7);
        user.Icons[0] = TIconAnimation::frames(0, 3);
        users << user;
    }
    TfrmGiveGroupGift dialog(manager);
    dialog.show();
    for (auto _ : state) {
        // The same 5,000 users are set into the same shown dialog on each pass, and repaint paints
        // at once, so painting is timed as well.
        dialog.SetUsers(pictures, users, 1000000);
        dialog.repaint();
    }
    state.counters["users"] = static_cast<double>(users.size());
}
BENCHMARK(BM_GroupGiftSetUsers)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1));

// A seal dialog made and shown until painted, over 500 seals of the five
// types with a bitmap each, as the room makes it on the first "盖章".
void BM_SealDialogOpens(benchmark::State& state)
{
    QTemporaryDir folder;
    constexpr int Seals = 500;
    // The INI uses CRLF lines and is written GBK-encoded. Its sections are numbered 1–500, with
    // IDs 100–599 and types cycling through 1–5.
    QString ini = QStringLiteral("[Count]\r\nCount=%1\r\n").arg(Seals);
    for (int i = 0; i < Seals; ++i) {
        ini += QStringLiteral("[%1]\r\nID=%2\r\nType=%3\r\nName=印章%1\r\nValue=500\r\n"
                              "Time=60\r\n")
                   .arg(i + 1)
                   .arg(100 + i)
                   .arg(i % 5 + 1);
    }
    QFile file(folder.filePath(QStringLiteral("seal.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(Gbk::encode(ini)) < 0) {
        state.SkipWithError("the catalogue was not written");
        return;
    }
    // The file is closed so its bytes are flushed before the catalogue reads it.
    file.close();
    SealCatalogue seals;
    seals.load(file.fileName());
    ImageList bitmaps{65, 32};
    QImage picture(65, 32, QImage::Format_RGB32);
    for (int i = 0; i < Seals; ++i) {
        picture.fill(QColor::fromHsv(i % 360, 160, 230));
        bitmaps.add(QPixmap::fromImage(picture));
    }
    for (auto _ : state) {
        // A new dialog is built, shown and painted in each iteration, and its destruction at the
        // end of the iteration falls inside the timing too.
        TfrmSeal dialog(seals, bitmaps);
        dialog.show();
        dialog.repaint();
    }
    // The counter reports how many seals the catalogue actually loaded.
    state.counters["seals"] = static_cast<double>(seals.count());
}
BENCHMARK(BM_SealDialogOpens)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1));

} // namespace

int main(int argc, char** argv)
{
    return RunInstalledBenchmarks<QApplication>(argc, argv, TIVANO_DIST_DIR);
}
