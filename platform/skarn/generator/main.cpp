// Draws the pictures of the resource bundle and writes the demo installation's
// seals, room pictures and chat data.
//
//   skarn-gen bundle <folder> <pages>   pictures by type, the pages of <pages> as
//                                       type HTML, and a skarn.qrc naming them
//   skarn-gen seals <seal.ini> <folder> "%.3d.bmp" and "%.3d.png" for every seal
//   skarn-gen room <folder>             the room's "Dat" pictures
//   skarn-gen chat <folder>             the emoticon sets, coloured words and
//                                       quick replies of the chat
//   skarn-gen gifts <folder> <xml>...   "%3d.bmp" for every gift of the catalogues

#include "Gbk.h"
#include "GifWriter.h"
#include "GiftCatalogue.h"
#include "Pictures.h"
#include "SealCatalogue.h"
#include "Vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QTextStream>

#include <cstdio>

namespace {

// One resource of the bundle: type becomes the qrc prefix folder and name the alias, both in upper
// case, while file is the path relative to the bundle folder, written inside the file element as
// it is.
struct Entry
{
    QString type;
    QString name;
    QString file;
};

// Returns false and prints the full path on stderr instead of stopping, so callers can fold every
// result into one exit status; the quality 92 matters only to formats that use one, such as the
// login hint's JPEG.
bool save(const QImage& image, const QString& path, const char* format)
{
    if (image.save(path, format, 92))
        return true;
    std::fprintf(stderr, "skarn-gen: cannot write %s\n", qPrintable(path));
    return false;
}

// Every picture is attempted and gets an Entry even when its write fails, so skarn.qrc always
// names the whole set; the result is 0 only if every file was written and the qrc opened,
// otherwise 1.
int writeBundle(const QString& folder, const QString& pages)
{
    const QDir dir(folder);
    // The results of mkpath are not checked; a folder that cannot be made shows up later as a
    // failed save.
    for (const char* sub : {"BMP", "GIF", "JPG", "HTML"})
        dir.mkpath(QString::fromLatin1(sub));

    QList<Entry> entries;
    bool ok = true;
    auto bitmap = [&](const QString& name, const QImage& image) {
        const QString file = QStringLiteral("BMP/%1.bmp").arg(name);
        // save is called before "&& ok" so that one failure does not short-circuit the later
        // saves; "ok && save(...)" would skip them.
        ok = save(image, dir.filePath(file), "BMP") && ok;
        entries.append({QStringLiteral("BMP"), name, file});
    };
    auto gif = [&](const QString& name, const QList<QImage>& frames, int delay) {
        const QString file = QStringLiteral("GIF/%1.gif").arg(name);
        const bool written = WriteGif(dir.filePath(file), frames, delay);
        if (!written)
            std::fprintf(stderr, "skarn-gen: cannot write %s\n", qPrintable(file));
        // This reports the file relative to the bundle folder, while save prints the full path.
        ok = written && ok;
        entries.append({QStringLiteral("GIF"), name, file});
    };

    bitmap(QStringLiteral("UserLevel"), Pictures::userLevelStrip());
    bitmap(QStringLiteral("UserOrder"), Pictures::userOrderStrip());
    bitmap(QStringLiteral("UserHead"), Pictures::userHeadStrip());
    bitmap(QStringLiteral("MicroType"), Pictures::microTypeStrip());
    bitmap(QStringLiteral("UserMenu"), Pictures::userMenuStrip());
    bitmap(QStringLiteral("HallNavigation"), Pictures::hallNavigationStrip());
    bitmap(QStringLiteral("bmpSpectrumBar"), Pictures::spectrumBar());
    gif(QStringLiteral("imageLoginBar"), Pictures::loginBarFrames(), 12);
    gif(QStringLiteral("gifDownLoad"), Pictures::downloadFrames(), 10);
    gif(QStringLiteral("gifVideoBack"), Pictures::videoBackFrames(), 0);
    gif(QStringLiteral("gifVideoWait"), Pictures::videoWaitFrames(), 40);
    gif(QStringLiteral("icoinfos"), Pictures::iconLegendFrames(), 0);
    // The login hint is the only JPEG, so it bypasses the bitmap helper, which fixes the BMP
    // folder and format.
    const QString hint = QStringLiteral("JPG/loginhint.jpg");
    ok = save(Pictures::loginHint(), dir.filePath(hint), "JPEG") && ok;
    entries.append({QStringLiteral("JPG"), QStringLiteral("loginhint"), hint});
    // The pages are written by hand: copied as they are, named by their base name.
    for (const QFileInfo& page :
         QDir(pages).entryInfoList({QStringLiteral("*.html")}, QDir::Files)) {
        const QString file = QStringLiteral("HTML/%1").arg(page.fileName());
        // QFile::copy does not overwrite an existing file, so without this removal a second run
        // over the same folder would fail on every page.
        QFile::remove(dir.filePath(file));
        if (!QFile::copy(page.filePath(), dir.filePath(file))) {
            std::fprintf(stderr, "skarn-gen: cannot copy %s\n", qPrintable(page.filePath()));
            ok = false;
        }
        // The alias comes from completeBaseName, so "a.b.html" becomes A.B; the entry is added
        // even when the copy failed.
        entries.append({QStringLiteral("HTML"), page.completeBaseName(), file});
    }

    // Resources are addressed as :/skarn/<TYPE>/<NAME> in upper case.
    QFile qrc(dir.filePath(QStringLiteral("skarn.qrc")));
    // This failure returns 1 without a message, unlike every other failure here.
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n";
    // Each entry gets its own qresource; for example type BMP, name UserLevel and file
    // BMP/UserLevel.bmp give prefix /skarn/BMP and alias USERLEVEL.
    for (const Entry& e : entries) {
        out << "<qresource prefix=\"/skarn/" << e.type.toUpper() << "\"><file alias=\""
            << e.name.toUpper() << "\">" << e.file << "</file></qresource>\n";
    }
    out << "</RCC>\n";
    return ok ? 0 : 1;
}

// The load's own result is not checked: a catalogue that comes back empty is what makes this
// return 1.
int writeSeals(const QString& iniPath, const QString& folder)
{
    SealCatalogue catalogue;
    catalogue.load(iniPath);
    QDir().mkpath(folder);
    bool ok = !catalogue.isEmpty();
    for (const TSealItem& seal : catalogue.items()) {
        // "%.3d" pads to at least three digits: seal 7 gives 007.bmp and 007.png, and 1234 stays
        // 1234.
        const QString base = QDir(folder).filePath(QString::asprintf("%.3d", seal.SealID));
        ok = save(Pictures::sealBitmap(seal.Name, seal.SealID), base + ".bmp", "BMP") && ok;
        ok = save(Pictures::sealPng(seal.Name, seal.SealID), base + ".png", "PNG") && ok;
    }
    return ok ? 0 : 1;
}

// The gift pictures of the catalogues, named as the client finds them.
int writeGiftPictures(const QString& folder, const QStringList& catalogues)
{
    QDir().mkpath(folder);
    // main passes at least one catalogue, so ok starts true there; an empty list alone gives 1.
    bool ok = !catalogues.isEmpty();
    for (const QString& path : catalogues) {
        GiftCatalogue catalogue;
        // A catalogue whose load fails marks the run as failed, but whatever entries it holds are
        // still drawn and the later catalogues are still read.
        ok = catalogue.load(path) && ok;
        for (const GiftEntry& gift : catalogue.entries()) {
            // Gifts of different catalogues with the same id map to the same file name, so the
            // later catalogue's picture replaces the earlier one.
            ok = save(Pictures::giftPicture(gift.name, gift.id),
                      QDir(folder).filePath(GiftPictureName(gift.id)), "BMP") &&
                 ok;
        }
    }
    return ok ? 0 : 1;
}

// The room's pictures of the demo installation: "Dat/NoteBK.bmp", the rank
// icons "Dat/<code>.gif" and the arrow of a private microphone's consent
// "Dat/arrow.gif".
int writeRoomPictures(const QString& folder)
{
    const QDir dir(folder);
    QDir().mkpath(dir.filePath(QStringLiteral("Dat")));
    bool ok =
        save(Pictures::noteBackground(), dir.filePath(QStringLiteral("Dat/NoteBK.bmp")), "BMP");
    ok = WriteGif(dir.filePath(QStringLiteral("Dat/arrow.gif")), Pictures::arrowFrames(), 15) && ok;
    // Level and type icons share the folder and are named only by their number, so the two lists
    // must not share a value or one icon overwrites the other; as listed, levels run 1030-2030 and
    // types 25-255.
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
    return ok ? 0 : 1;
}

// The whole text is encoded first; success needs the open and a write of every byte, so a short
// write counts as failure. No text mode is used, so line ends must already be CRLF.
bool writeGbk(const QString& path, const QString& text)
{
    const QByteArray bytes = Gbk::encode(text);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "skarn-gen: cannot write %s\n", qPrintable(path));
    return false;
}

// The chat data of the demo installation: the emoticons "Emotions/<n>.gif"
// with the chooser's "Emotions/faceconfig.xml", the VIP emoticons
// "VIPEmotions/<n>.gif", the coloured words "ColorWord/word.xml" with their
// banners "ColorWord/word<n>.gif", and the quick and automatic
// replies "Reply.dat". Text files are GBK with CRLF line ends.
int writeChat(const QString& folder)
{
    const QDir dir(folder);
    for (const char* sub : {"Emotions", "VIPEmotions", "ColorWord"})
        dir.mkpath(QString::fromLatin1(sub));
    bool ok = true;
    auto gif = [&](const QString& file, const QList<QImage>& frames, int delay) {
        const bool written = WriteGif(dir.filePath(file), frames, delay);
        if (!written)
            std::fprintf(stderr, "skarn-gen: cannot write %s\n", qPrintable(file));
        ok = written && ok;
    };
    // The declaration names GBK to match the bytes writeGbk produces.
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n");

    // The chooser's tabs, each with its run of picture numbers.
    struct FaceSet
    {
        // type is written as nType both in the tab and in each of its FC entries; first and last
        // bound an inclusive run of picture numbers.
        int type;
        QString tab;
        int first;
        int last;
    };
    const QList<FaceSet> sets{{1, QStringLiteral("默认"), 1, 50},
                              {2, QStringLiteral("会员"), 51, 100},
                              {3, QStringLiteral("大表情"), 101, 124}};
    // All FaceTab elements come before any FC, in the order of sets.
    QString faces = declaration + QStringLiteral("<FaceConfig>\r\n");
    for (const FaceSet& set : sets) {
        faces += QStringLiteral("  <FaceTab>\r\n    <nType>%1</nType>\r\n"
                                "    <TabName>%2</TabName>\r\n  </FaceTab>\r\n")
                     .arg(QString::number(set.type), set.tab);
    }
    for (const FaceSet& set : sets) {
        // A name that comes round again within a tab gets a number: 微笑, 微笑2, ...
        QHash<QString, int> seen;
        for (int n = set.first; n <= set.last; ++n) {
            QList<QImage> frames;
            // Any type other than 1 or 2 takes the big emoticons.
            if (set.type == 1)
                frames = Pictures::emoticonFrames(n);
            else if (set.type == 2)
                frames = Pictures::memberEmoticonFrames(n);
            else
                frames = Pictures::bigEmoticonFrames(n);
            gif(QStringLiteral("Emotions/%1.gif").arg(n), frames, 20);
            const QString base = Pictures::emoticonName(n);
            const int count = ++seen[base];
            const QString name = count > 1 ? base + QString::number(count) : base;
            // The count is appended before the name is cut to 20 GBK bytes, and escaping comes
            // after the cut, so the escaped text can exceed 20 bytes.
            faces += QStringLiteral("  <FC>\r\n    <FP>%1.gif</FP>\r\n    <nType>%2</nType>\r\n"
                                    "    <FN>%3</FN>\r\n  </FC>\r\n")
                         .arg(QString::number(n), QString::number(set.type),
                              Gbk::cutToBytes(name, 20).toHtmlEscaped());
        }
    }
    faces += QStringLiteral("</FaceConfig>\r\n");
    ok = writeGbk(dir.filePath(QStringLiteral("Emotions/faceconfig.xml")), faces) && ok;

    // The VIP set gets pictures only; no configuration file is written for it.
    for (int n = 1; n <= 20; ++n)
        gif(QStringLiteral("VIPEmotions/%1.gif").arg(n), Pictures::vipEmoticonFrames(n), 20);

    // The coloured words; three of them add a line of coloured text under the banner.
    struct ColourWord
    {
        QString name;
        QColor colour;
        // An empty line adds nothing under the banner.
        QString line;
    };
    const QList<ColourWord> words{
        {QStringLiteral("晚上好"), QColor(0x00, 0x00, 0xff), QStringLiteral("朋友们晚上好！")},
        {QStringLiteral("欢迎光临"), QColor(0xe0, 0x20, 0x30),
         QStringLiteral("欢迎光临，请多多捧场！")},
        {QStringLiteral("生日快乐"), QColor(0xe0, 0x50, 0x9a),
         QStringLiteral("祝你生日快乐，天天开心！")},
        {QStringLiteral("谢谢支持"), QColor(0xe0, 0x7a, 0x10), {}},
        {QStringLiteral("大家好"), QColor(0x20, 0xa0, 0x40), {}},
        {QStringLiteral("新年快乐"), QColor(0xc8, 0x1e, 0x1e), {}},
        {QStringLiteral("加油"), QColor(0xf0, 0xa0, 0x00), {}},
        {QStringLiteral("好听"), QColor(0x80, 0x40, 0xc0), {}},
        {QStringLiteral("顶"), QColor(0x10, 0x90, 0xc0), {}},
        {QStringLiteral("晚安"), QColor(0x30, 0x38, 0x80), {}},
    };
    QString colourWords = declaration + QStringLiteral("<ColorWord>\r\n");
    for (int i = 0; i < words.size(); ++i) {
        const ColourWord& word = words[i];
        // Banners and items are numbered from 1, so the first word is word1.gif with index 1.
        const int index = i + 1;
        gif(QStringLiteral("ColorWord/word%1.gif").arg(index),
            Pictures::colourWordFrames(word.name, word.colour), 12);
        // The client puts the folder's path in place of "images/" when it loads the file,
        // so the banners sit in the folder itself.
        QString html = QStringLiteral("<img src=\"images/word%1.gif\">").arg(index);
        // The line is escaped here because the html field goes into CDATA, which is not escaped
        // again.
        if (!word.line.isEmpty()) {
            html += QStringLiteral("<br><font color=\"%1\"><b>%2</b></font>")
                        .arg(word.colour.name(), word.line.toHtmlEscaped());
        }
        // The name is cut to 10 GBK bytes before escaping; the html is inserted as it is.
        colourWords +=
            QStringLiteral("  <item>\r\n    <index>%1</index>\r\n"
                           "    <Name>%2</Name>\r\n"
                           "    <html><![CDATA[%3]]></html>\r\n  </item>\r\n")
                .arg(QString::number(index), Gbk::cutToBytes(word.name, 10).toHtmlEscaped(), html);
    }
    colourWords += QStringLiteral("</ColorWord>\r\n");
    ok = writeGbk(dir.filePath(QStringLiteral("ColorWord/word.xml")), colourWords) && ok;

    // Quick replies and automatic replies; "\eNNN" is emoticon NNN - 100.
    const QStringList shortCuts{
        QStringLiteral("这首歌真好听！\\e105\\e105"),
        QStringLiteral("欢迎来到本房间，大家玩得开心！"),
        QStringLiteral("主播加油！\\e110"),
        QStringLiteral("谢谢大家的支持"),
        QStringLiteral("我先走了，下次见\\e120"),
    };
    // The doubled backslash in the source puts a single backslash before e in the file.
    const QStringList autoReplies{
        QStringLiteral("我现在有事不在，稍后回复您。"),
        QStringLiteral("正在听歌，一会儿聊\\e101"),
        QStringLiteral("您好，我已经看到您的消息了"),
    };
    // Keys start at 1 and each value is cut to 200 GBK bytes; for example the shortcuts give
    // "[ShortCut]", then "1=..." to "5=...", then a blank line before "[Auto]".
    const auto section = [](const QString& name, const QStringList& values) {
        QString text = QStringLiteral("[%1]\r\n").arg(name);
        for (int i = 0; i < values.size(); ++i) {
            text += QStringLiteral("%1=%2\r\n")
                        .arg(QString::number(i + 1), Gbk::cutToBytes(values[i], 200));
        }
        return text;
    };
    const QString replies = section(QStringLiteral("ShortCut"), shortCuts) +
                            QStringLiteral("\r\n") + section(QStringLiteral("Auto"), autoReplies);
    ok = writeGbk(dir.filePath(QStringLiteral("Reply.dat")), replies) && ok;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // The platform must be set before QGuiApplication is built, so drawing, including text, works
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // arguments() includes the program at index 0, so "bundle <folder> <pages>" is a size of 4.
    const QStringList args = application.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("bundle"))
        return writeBundle(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("seals"))
        return writeSeals(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("room"))
        return writeRoomPictures(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("chat"))
        return writeChat(args[2]);
    // Every argument after the folder is taken as a catalogue.
    if (args.size() >= 4 && args[1] == QLatin1String("gifts"))
        return writeGiftPictures(args[2], args.mid(3));
    std::fprintf(stderr, "usage: skarn-gen bundle <folder> <pages> | seals <seal.ini> <folder>"
                         " | room <folder> | chat <folder> | gifts <folder> <xml>...\n");
    // Exit code 2 marks a usage error, apart from the 1 returned when writing fails.
    return 2;
}
