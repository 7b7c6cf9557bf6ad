// tivano-peer: another user in a room, for trying the client before it can
// type: enters a room through the room engine library, says its lines (to
// everybody, or whispered to one user), coloured words, loudspeaker lines
// and temporary notices, takes a microphone and publishes the test pattern
// and the tone on it, prints what the room shows it, and leaves after a
// while.
//
//   tivano-peer --port <room port> [--room 1001] [--user 10002] [--password demo123]
//               [--say TEXT]... [--whisper UID:NICK:TEXT]... [--colour-word N]...
//               [--loudspeaker TEXT]... [--notice TEXT]... [--mic MODE] [--watch UID]...
//               [--stay SECONDS]

#include "Digest.h"
#include "MediaStream.h"
#include "WindowlessRoom.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextDocumentFragment>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

// The text is escaped before it is wrapped, so "<b>" is sent as those characters rather than as
// markup.
QString chatText(const QString& text)
{
    return QStringLiteral("<FONT STYLE=\"font:10pt 宋体; color:#000000\">%1</FONT>")
        .arg(text.toHtmlEscaped());
}

// Prints the shown text as plain, trimmed text. Flushing after each line lets a reader on a pipe
// see it at once.
void print(const char* view, const QString& html)
{
    std::printf("%s %s\n", view,
                qPrintable(QTextDocumentFragment::fromHtml(html).toPlainText().trimmed()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    // Set before QGuiApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Another user in a room of tivano-server."));
    options.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("room port"),
                                  QStringLiteral("port"));
    const QCommandLineOption room(QStringLiteral("room"), QStringLiteral("room number"),
                                  QStringLiteral("number"), QStringLiteral("1001"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("account number"),
                                  QStringLiteral("number"), QStringLiteral("10002"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("password"),
                                      QStringLiteral("text"), QStringLiteral("demo123"));
    const QCommandLineOption say(QStringLiteral("say"), QStringLiteral("a line to everybody"),
                                 QStringLiteral("text"));
    const QCommandLineOption whisper(QStringLiteral("whisper"),
                                     QStringLiteral("a whisper to one user"),
                                     QStringLiteral("uid:nick:text"));
    const QCommandLineOption stay(QStringLiteral("stay"), QStringLiteral("seconds in the room"),
                                  QStringLiteral("seconds"), QStringLiteral("30"));
    const QCommandLineOption colourWord(QStringLiteral("colour-word"),
                                        QStringLiteral("a coloured word to everybody"),
                                        QStringLiteral("number"));
    const QCommandLineOption loudspeaker(QStringLiteral("loudspeaker"),
                                         QStringLiteral("a loudspeaker line (VIPs, 2000 gold)"),
                                         QStringLiteral("text"));
    const QCommandLineOption notice(QStringLiteral("notice"),
                                    QStringLiteral("a temporary notice (room managers)"),
                                    QStringLiteral("text"));
    const QCommandLineOption mic(
        QStringLiteral("mic"),
        QStringLiteral("a microphone of this mode (1 public, 2-4 private), published"),
        QStringLiteral("mode"));
    const QCommandLineOption watch(QStringLiteral("watch"),
                                   QStringLiteral("asks to watch this user's private microphone"),
                                   QStringLiteral("uid"));
    options.addOptions({port, room, user, password, say, whisper, colourWord, loudspeaker, notice,
                        mic, watch, stay});
    options.process(application);
    // Only the port has no default. A missing port exits with 2, while runtime failures below exit
    // with 1.
    if (!options.isSet(port)) {
        std::fprintf(stderr, "tivano-peer: --port is required\n");
        return 2;
    }

    WindowlessRoom peer;
    RoomConnection& connection = peer.connection;
    RoomChat& chat = peer.chat;
    // The sink must be in place before entry, since the engine reports to it.
    if (!connection.Create(&peer.sink)) {
        std::fprintf(stderr, "tivano-peer: the room engine library did not load\n");
        return 1;
    }
    QObject::connect(&chat, &RoomChat::publicHtml,
                     [](const QString& html) { print("public:", html); });
    QObject::connect(&chat, &RoomChat::privateHtml,
                     [](const QString& html, bool) { print("private:", html); });
    QObject::connect(&peer.notices, &RoomNotices::loudspeakerLine,
                     [](const QString& html) { print("loudspeaker:", html); });
    // A refused entry ends the run with exit code 1, and so does a dismissal below.
    QObject::connect(&connection, &RoomConnection::enterRefused, [](const QString& reason) {
        std::fprintf(stderr, "tivano-peer: %s\n", qPrintable(reason));
        QCoreApplication::exit(1);
    });
    // The own microphone publishes the pattern with the relay's number and the tone.
    // Public positions 0-2, or -1 for a private microphone.
    MediaStream published({});
    // Empty while this user holds no microphone. It holds the position reported for its own one.
    std::optional<int> ownPosition;
    // Only this user's microphones are published. The position is remembered so that stop can
    // match it later.
    const auto publish = [&](const MicVideo& video) {
        if (!video.isMe)
            return;
        std::printf("mic %d %s:%u\n", video.frameIndex, qPrintable(video.address), video.mediaPort);
        std::fflush(stdout);
        ownPosition = video.frameIndex;
        published.open(video.address, video.mediaPort, true);
    };
    // An empty ownPosition never equals a position, so closing other users' microphones is
    // ignored. With the own public microphone at 1, a close of 2 does nothing, and a close of 1
    // prints "mic 1 closed" and ends the stream.
    const auto stop = [&](int position) {
        if (ownPosition != position)
            return;
        std::printf("mic %d closed\n", position);
        std::fflush(stdout);
        ownPosition.reset();
        published.close();
    };
    QObject::connect(&peer.mics, &RoomMics::publicMicShown, publish);
    QObject::connect(&peer.mics, &RoomMics::privateMicShown, publish);
    QObject::connect(&peer.mics, &RoomMics::publicMicClosed, stop);
    // A private close names a user, so only this user's own close is mapped to position -1.
    QObject::connect(&peer.mics, &RoomMics::privateMicClosed, [&](int32_t uid) {
        if (uid == options.value(user).toInt())
            stop(-1);
    });
    QObject::connect(&connection, &RoomConnection::dismissed, [](const QString& text) {
        std::fprintf(stderr, "tivano-peer: %s\n", qPrintable(text));
        QCoreApplication::exit(1);
    });
    // Everything is sent only once the room is entered, in this order: lines, whispers, coloured
    // words, loudspeaker lines, notices, the microphone and the watches.
    QObject::connect(&connection, &RoomConnection::entered, [&](const RoomEntered& entry) {
        std::printf("entered %d %s\n", entry.room, qPrintable(entry.roomName));
        RoomActions& actions = connection.actions();
        for (const QString& line : options.values(say))
            actions.SendChat(0, QString(), false, false, chatText(line));
        for (const QString& line : options.values(whisper)) {
            // The first two parts are the uid and nick, and the rest is rejoined, so the text may
            // contain colons. "10003:bob:a:b" whispers "a:b" to 10003 as bob. Fewer than three
            // parts are skipped.
            const QStringList parts = line.split(':');
            if (parts.size() >= 3) {
                actions.SendChat(parts[0].toInt(), parts[1], true, false,
                                 chatText(parts.mid(2).join(':')));
            }
        }
        for (const QString& number : options.values(colourWord))
            actions.SendChat(0, QString(), false, false, ColorWordText(number.toInt()));
        for (const QString& line : options.values(loudspeaker))
            actions.SendLoudspeaker(chatText(line), false);
        for (const QString& line : options.values(notice))
            actions.SendTempNotice(chatText(line));
        if (options.isSet(mic))
            actions.OpenMyMic(options.value(mic).toInt());
        for (const QString& number : options.values(watch))
            actions.ConnectPrivateMic(number.toInt());
        // The stay is counted from entry, not from launch: the default 30 gives 30000 ms. The
        // capture by reference holds because main's locals outlive exec().
        QTimer::singleShot(options.value(stay).toInt() * 1000, [&connection] {
            connection.BeginClose();
            QCoreApplication::quit();
        });
    });

    connection.AddRoomServer(0x0100007F); // 127.0.0.1
    TRoomLoginInfo login;
    login.RoomID = options.value(room).toInt();
    login.UserID = options.value(user).toInt();
    // The password is passed through Md5Hex on its UTF-8 bytes, so it is never put into the login
    // record as plain text.
    login.PasswordDigest = Md5Hex(options.value(password).toUtf8());
    // The port is narrowed to 16 bits.
    login.Port = static_cast<uint16_t>(options.value(port).toUInt());
    connection.SetLoginAndEnter(login);
    // Returns 1 after exit(1) on a refusal or dismissal, and 0 after the stay timer's quit().
    return application.exec();
}
