// Draws the pictures of the resource bundle and of the demo seals.
//
//   skarn-gen bundle <folder> <pages>   pictures by type, the pages of <pages> as
//                                       type HTML, and a skarn.qrc naming them
//   skarn-gen seals <seal.ini> <folder> "%.3d.bmp" and "%.3d.png" for every seal
//   skarn-gen room <folder>             the room's "Dat" and "Emotions" pictures

#include "GifWriter.h"
#include "Pictures.h"
#include "SealCatalogue.h"
#include "Vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int EmoticonCount = 40;

struct Entry
{
    QString type;
    QString name;
    QString file;
};

bool save(const QImage& image, const QString& path, const char* format)
{
    if (image.save(path, format, 92))
        return true;
    std::fprintf(stderr, "skarn-gen: cannot write %s\n", qPrintable(path));
    return false;
}

int writeBundle(const QString& folder, const QString& pages)
{
    const QDir dir(folder);
    for (const char* sub : {"BMP", "GIF", "JPG", "HTML"})
        dir.mkpath(QString::fromLatin1(sub));

    QList<Entry> entries;
    bool ok = true;
    auto bitmap = [&](const QString& name, const QImage& image) {
        const QString file = QStringLiteral("BMP/%1.bmp").arg(name);
        ok = save(image, dir.filePath(file), "BMP") && ok;
        entries.append({QStringLiteral("BMP"), name, file});
    };
    auto gif = [&](const QString& name, const QList<QImage>& frames, int delay) {
        const QString file = QStringLiteral("GIF/%1.gif").arg(name);
        const bool written = WriteGif(dir.filePath(file), frames, delay);
        if (!written)
            std::fprintf(stderr, "skarn-gen: cannot write %s\n", qPrintable(file));
        ok = written && ok;
        entries.append({QStringLiteral("GIF"), name, file});
    };

    bitmap(QStringLiteral("UserLevel"), Pictures::userLevelStrip());
    bitmap(QStringLiteral("UserOrder"), Pictures::userOrderStrip());
    bitmap(QStringLiteral("UserHead"), Pictures::userHeadStrip());
    bitmap(QStringLiteral("MicroType"), Pictures::microTypeStrip());
    bitmap(QStringLiteral("HallNavigation"), Pictures::hallNavigationStrip());
    gif(QStringLiteral("imageLoginBar"), Pictures::loginBarFrames(), 12);
    gif(QStringLiteral("gifDownLoad"), Pictures::downloadFrames(), 10);
    gif(QStringLiteral("gifVideoBack"), Pictures::videoBackFrames(), 0);
    gif(QStringLiteral("gifVideoWait"), Pictures::videoWaitFrames(), 40);
    gif(QStringLiteral("icoinfos"), Pictures::iconLegendFrames(), 0);
    const QString hint = QStringLiteral("JPG/loginhint.jpg");
    ok = save(Pictures::loginHint(), dir.filePath(hint), "JPEG") && ok;
    entries.append({QStringLiteral("JPG"), QStringLiteral("loginhint"), hint});
    // The pages are written by hand: copied as they are, named by their base name.
    for (const QFileInfo& page :
         QDir(pages).entryInfoList({QStringLiteral("*.html")}, QDir::Files)) {
        const QString file = QStringLiteral("HTML/%1").arg(page.fileName());
        QFile::remove(dir.filePath(file));
        if (!QFile::copy(page.filePath(), dir.filePath(file))) {
            std::fprintf(stderr, "skarn-gen: cannot copy %s\n", qPrintable(page.filePath()));
            ok = false;
        }
        entries.append({QStringLiteral("HTML"), page.completeBaseName(), file});
    }

    // Resources are addressed as :/skarn/<TYPE>/<NAME> in upper case.
    QFile qrc(dir.filePath(QStringLiteral("skarn.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n";
    for (const Entry& e : entries) {
        out << "<qresource prefix=\"/skarn/" << e.type.toUpper() << "\"><file alias=\""
            << e.name.toUpper() << "\">" << e.file << "</file></qresource>\n";
    }
    out << "</RCC>\n";
    return ok ? 0 : 1;
}

int writeSeals(const QString& iniPath, const QString& folder)
{
    SealCatalogue catalogue;
    catalogue.load(iniPath);
    QDir().mkpath(folder);
    bool ok = !catalogue.isEmpty();
    for (const TSealItem& seal : catalogue.items()) {
        const QString base = QDir(folder).filePath(QString::asprintf("%.3d", seal.SealID));
        ok = save(Pictures::sealBitmap(seal.Name, seal.SealID), base + ".bmp", "BMP") && ok;
        ok = save(Pictures::sealPng(seal.Name, seal.SealID), base + ".png", "PNG") && ok;
    }
    return ok ? 0 : 1;
}

// The room's pictures of the demo installation: "Dat/NoteBK.bmp", the rank
// icons "Dat/<code>.gif" and the first emoticon set "Emotions/<n>.gif".
int writeRoomPictures(const QString& folder)
{
    const QDir dir(folder);
    QDir().mkpath(dir.filePath(QStringLiteral("Dat")));
    QDir().mkpath(dir.filePath(QStringLiteral("Emotions")));
    bool ok =
        save(Pictures::noteBackground(), dir.filePath(QStringLiteral("Dat/NoteBK.bmp")), "BMP");
    const QList<int> levels{1030, 1040, 1050, 1060, 1070, 1080, 1090, 1095, 1096, 2025, 2030};
    const QList<int> types{25, 49, 50, 70, 80, 100, 200, 235, 255};
    for (const int level : levels) {
        ok = WriteGif(dir.filePath(QStringLiteral("Dat/%1.gif").arg(level)),
                      Pictures::userIconFrames(level, GetUserLevelName(level)), 50) &&
             ok;
    }
    for (const int type : types) {
        ok = WriteGif(dir.filePath(QStringLiteral("Dat/%1.gif").arg(type)),
                      Pictures::userIconFrames(type, GetUserTypeName(type)), 50) &&
             ok;
    }
    for (int n = 1; n <= EmoticonCount; ++n) {
        ok = WriteGif(dir.filePath(QStringLiteral("Emotions/%1.gif").arg(n)),
                      Pictures::emoticonFrames(n), 20) &&
             ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("bundle"))
        return writeBundle(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("seals"))
        return writeSeals(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("room"))
        return writeRoomPictures(args[2]);
    std::fprintf(stderr, "usage: skarn-gen bundle <folder> <pages> | seals <seal.ini> <folder>"
                         " | room <folder>\n");
    return 2;
}
