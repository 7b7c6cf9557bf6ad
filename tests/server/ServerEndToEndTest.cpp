/*
 * Starts the server as a separate process through ServerProcess and talks to it over real sockets:
 * the lobby protocol through LobbyClient, and the web side over HTTP. Each TivanoServer test
 * starts a server in SetUp on the demo data, so account 10001 again begins with 100,000 carried
 * and 50,000 banked. Some tests stop it and start it again with other arguments, and
 * DataSurvivesARestart restarts with start(true) and expects the earlier data back. http blocks in
 * its own event loop until the reply finishes, and element pulls single values out of the returned
 * pages.
 */
#include "Digest.h"
#include "HallProtocol.h"
#include "LobbyClient.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace HallProtocol;

namespace {

const QString DemoDigest = Md5Hex("demo123");

// The result of one HTTP exchange. status stays 0 when no HTTP status came back. body is the bytes
// read as UTF-8, and bytes keeps them raw for binary files.
struct HttpResult
{
    int status = 0;
    QString body;
    QByteArray bytes;
    qint64 length = -1; // Content-Length; -1 without one
};

// A null postBody means GET. Any non-null body, even an empty one, means a form POST. The loop
// quits only on finished, so the 10-second transfer timeout bounds a request that would otherwise
// hang.
HttpResult http(const QString& url, const QByteArray& postBody = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(10000);
    QNetworkReply* reply;
    if (postBody.isNull()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        reply = manager.post(request, postBody);
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray bytes = reply->readAll();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    HttpResult result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      QString::fromUtf8(bytes), bytes, length.isValid() ? length.toLongLong() : -1};
    reply->deleteLater();
    return result;
}

// The text of the element with that id in a page.
QString element(const QString& html, const QString& id)
{
    // Captures the text after the first tag carrying that id, up to the next <. An id missing from
    // the page gives an empty string, which the tests treat as absent.
    const QRegularExpression pattern(QStringLiteral("id=\"%1\"[^>]*>([^<]*)<").arg(id));
    return pattern.match(html).captured(1);
}

// operation is the raw protocol value. In these tests 0 deposits, 1 withdraws and 2 only queries,
// as the expected balances show.
BankReplyMessage bank(LobbyClient& client, uint16_t operation, int32_t amount,
                      const QString& digest = DemoDigest, int32_t account = 10001)
{
    return decodeBankReply(
        client.request(encode(BankRequestMessage{account, digest, operation, amount})));
}

class TivanoServer : public ::testing::Test
{
protected:
    // Each test starts its own server. If it does not come up, the assertion prints the server's
    // error output.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errors().toStdString(); }
    LoginReplyMessage login(LobbyClient& client, bool byName, int32_t number, const QString& name,
                            const QString& digest)
    {
        LoginRequestMessage request;
        request.nameLogin = byName;
        request.accountNumber = number;
        request.accountName = name;
        request.passwordDigest = digest;
        return decodeLoginReply(client.request(encode(request)));
    }
    ServerProcess server;
};

TEST_F(TivanoServer, HelloAndLogins)
{
    LobbyClient client(server.lobbyPort());
    ASSERT_TRUE(client.connected);
    const QByteArray notice =
        client.request(encode(HelloMessage{0x0100007F, server.lobbyPort(), 10001}));
    ASSERT_EQ(messageCode(notice), uint32_t(VersionNotice));
    // The notice must be at least the protocol's size for it before it is decoded.
    ASSERT_GE(notice.size(), Size::VersionNotice);
    EXPECT_EQ(decodeVersionNotice(notice).requiredVersion, 0x04000008u);

    const LoginReplyMessage byNumber = login(client, false, 10001, {}, DemoDigest);
    EXPECT_TRUE(byNumber.errorText.isEmpty());
    EXPECT_EQ(byNumber.nickName, QStringLiteral("演示用户"));
    EXPECT_EQ(byNumber.gold, 100000);
    EXPECT_EQ(byNumber.roomServers.first(), QStringLiteral("127.0.0.1,1"));
    // The connection stays open after a login: the same client logs in by name.
    const LoginReplyMessage byName = login(client, true, 0, "demo", DemoDigest);
    EXPECT_EQ(byName.accountNumber, 10001);
    EXPECT_TRUE(byName.errorText.isEmpty());
    EXPECT_FALSE(login(client, false, 10001, {}, Md5Hex("nope")).errorText.isEmpty());
    EXPECT_FALSE(login(client, false, 424242, {}, DemoDigest).errorText.isEmpty());
    // A second connection may log in to the same account.
    LobbyClient second(server.lobbyPort());
    EXPECT_TRUE(login(second, false, 10001, {}, DemoDigest).errorText.isEmpty());
}

TEST_F(TivanoServer, RequiredVersionComesFromTheCommandLine)
{
    ServerProcess other;
    ASSERT_TRUE(other.start(false, {"--required-version", "4.1.2.3"}));
    LobbyClient client(other.lobbyPort());
    const QByteArray notice = client.request(encode(HelloMessage{}));
    EXPECT_EQ(decodeVersionNotice(notice).requiredVersion, 0x04010203u);
}

TEST_F(TivanoServer, BankOperationsAndRefusals)
{
    LobbyClient client(server.lobbyPort());
    BankReplyMessage reply = bank(client, 2, 0);
    EXPECT_TRUE(reply.errorText.isEmpty());
    EXPECT_EQ(reply.carried, 100000);
    EXPECT_EQ(reply.bank, 50000);
    // Depositing 30,000 gives 70,000 carried and 80,000 banked. Withdrawing 5,000 then gives
    // 75,000 each, which the final query must still report after the refusals.
    reply = bank(client, 0, 30000);
    EXPECT_EQ(reply.carried, 70000);
    EXPECT_EQ(reply.bank, 80000);
    reply = bank(client, 1, 5000);
    EXPECT_EQ(reply.carried, 75000);
    EXPECT_EQ(reply.bank, 75000);
    // Each is refused: a zero or negative deposit, 75,001 when only 75,000 is carried or banked,
    // and operation 9, which is none of the three.
    for (const auto& [operation, amount] :
         {std::pair{0, 0}, {0, -1}, {0, 75001}, {1, 75001}, {9, 1}}) {
        reply = bank(client, static_cast<uint16_t>(operation), amount);
        EXPECT_FALSE(reply.errorText.isEmpty()) << operation << " " << amount;
    }
    EXPECT_FALSE(bank(client, 0, 100, Md5Hex("wrong")).errorText.isEmpty());
    reply = bank(client, 2, 0);
    EXPECT_EQ(reply.carried, 75000);
    EXPECT_EQ(reply.bank, 75000);
}

TEST_F(TivanoServer, ConcurrentBankRequestsConserveCoins)
{
    constexpr int Rounds = 150;
    std::atomic<int> broken{0};
    // Two clients deposit and withdraw on the same account at once, alternating operations by
    // seed, with amounts from 1 to 60,000. Carried plus banked must always equal the seeded
    // 100,000 + 50,000 = 150,000. This is checked on every reply, refused ones included.
    auto hammer = [&](int seed) {
        LobbyClient client(server.lobbyPort());
        // A failed connection counts as a break rather than passing silently.
        if (!client.connected) {
            ++broken;
            return;
        }
        for (int i = 0; i < Rounds; ++i) {
            const uint16_t operation = static_cast<uint16_t>((i + seed) % 2);
            const BankReplyMessage reply = bank(client, operation, 1 + (i * 7919 + seed) % 60000);
            if (static_cast<int64_t>(reply.carried) + reply.bank != 150000)
                ++broken;
        }
    };
    std::thread first(hammer, 0);
    std::thread second(hammer, 1);
    first.join();
    second.join();
    EXPECT_EQ(broken, 0);
    LobbyClient client(server.lobbyPort());
    const BankReplyMessage total = bank(client, 2, 0);
    EXPECT_EQ(static_cast<int64_t>(total.carried) + total.bank, 150000);
}

TEST_F(TivanoServer, MalformedInputNeverBreaksTheServer)
{
    LobbyClient client(server.lobbyPort());
    // The garbage is sent without waiting for replies, so answers to it may still arrive first.
    // The balance query is therefore repeated, up to 20 times, until one comes back without an
    // error.
    const QList<QByteArray> garbage{QByteArray(1, '\0'), QByteArray("\x48\x20\x00\x00\xE4\x20"),
                                    QByteArray(10239, '\xFF'), QByteArray(64, '\x7F'),
                                    encode(BankRequestMessage{10001, DemoDigest, 0, 1}).left(30)};
    for (const QByteArray& bytes : garbage)
        client.send(bytes);
    // A connection that sends nothing at all.
    LobbyClient silent(server.lobbyPort());
    ASSERT_TRUE(silent.connected);
    // The replies that did come are refusals; afterwards the balance is intact.
    BankReplyMessage reply;
    for (int attempt = 0; attempt < 20; ++attempt) {
        reply = bank(client, 2, 0);
        if (reply.errorText.isEmpty())
            break;
    }
    EXPECT_TRUE(reply.errorText.isEmpty()) << reply.errorText.toStdString();
    EXPECT_EQ(reply.carried, 100000);
    EXPECT_EQ(reply.bank, 50000);
}

TEST_F(TivanoServer, DataSurvivesARestart)
{
    {
        LobbyClient client(server.lobbyPort());
        // The deposit of 1,234 makes the bank 50,000 + 1,234 = 51,234, which the restarted server
        // must still report.
        ASSERT_EQ(bank(client, 0, 1234).bank, 51234);
    }
    const auto guest = http(server.webBase() + "/register?mode=2&promotion=5");
    // The registration page returns the new account's number and password in its Account and
    // LogonPassword elements. An empty number means registration failed.
    const QString number = element(guest.body, "Account");
    ASSERT_FALSE(number.isEmpty());
    server.stop();
    ASSERT_TRUE(server.start(true));
    LobbyClient client(server.lobbyPort());
    EXPECT_EQ(bank(client, 2, 0).bank, 51234);
    const LoginReplyMessage reply = login(client, false, number.toInt(), {},
                                          Md5Hex(element(guest.body, "LogonPassword").toLatin1()));
    EXPECT_TRUE(reply.errorText.isEmpty()) << reply.errorText.toStdString();
    EXPECT_EQ(reply.userLevel, 1080);
}

TEST_F(TivanoServer, WebPages)
{
    const HttpResult hall = http(server.webBase() + "/hall?UserID=10001&UserPass=" + DemoDigest);
    EXPECT_EQ(hall.status, 200);
    // Room links carry the room server's port. Their last field is 0 for room 1001 and 1 for 1002,
    // the demo room with a password.
    EXPECT_TRUE(
        hall.body.contains(QStringLiteral("href=\"room:1001,1,%1,0\"").arg(server.roomPort())));
    EXPECT_TRUE(
        hall.body.contains(QStringLiteral("href=\"room:1002,1,%1,1\"").arg(server.roomPort())));
    EXPECT_TRUE(hall.body.contains(QStringLiteral("演示用户")));
    // A wrong digest gets the page without the greeting.
    EXPECT_FALSE(http(server.webBase() + "/hall?UserID=10001&UserPass=00")
                     .body.contains(QStringLiteral("演示用户")));

    // The key is percent-encoded UTF-8. It must find room 1002 and not 1001, even though the
    // UserPass given is not a valid digest.
    const HttpResult search =
        http(server.webBase() + "/search?key=" + QUrl::toPercentEncoding(QStringLiteral("密码")) +
             "&UserID=10001&UserPass=x");
    EXPECT_TRUE(search.body.contains("room:1002,"));
    EXPECT_FALSE(search.body.contains("room:1001,"));

    const HttpResult navigation = http(server.webBase() + "/navigation");
    EXPECT_TRUE(navigation.body.startsWith("response({"));
    EXPECT_TRUE(navigation.body.contains(QStringLiteral("\"%name%\":\"热门推荐\"")));

    const HttpResult banner = http(server.webBase() + "/banner");
    EXPECT_TRUE(banner.body.contains("id=\"successed\" name=\"successed\""));
    // Each static page must answer 200.
    for (const char* path : {"/", "/ht", "/recharge", "/findpwd", "/exchange", "/help"})
        EXPECT_EQ(http(server.webBase() + path).status, 200) << path;
}

TEST_F(TivanoServer, TheUpdateFolderServesItsFilesByNameOnly)
{
    // The installation's demo program and its hash.
    QFile program(QStringLiteral(TIVANO_DEFAULT_INSTALL_DIR "/update/update.exe"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    const HttpResult served = http(server.webBase() + "/update/update.exe");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.length, bytes.size());
    EXPECT_TRUE(served.bytes == bytes);
    // The .sha256 file is the SHA-256 in lowercase hex, two spaces and the file name, as sha256sum
    // prints it.
    const QByteArray hash =
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  update.exe\n";
    EXPECT_EQ(http(server.webBase() + "/update/update.exe.sha256").bytes, hash);

    // A folder of its own, with a file beside it that must stay out of reach.
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("update/sub"));
    const auto write = [&](const QString& relative, const QByteArray& content) {
        QFile file(root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("secret.ini", "outside");
    write("update/Prog-1.0_b", "inside");
    write("update/.hidden", "hidden");
    server.stop();
    // Serves the temporary update folder. Only the plain file placed directly in it comes back.
    // Each name in the list below, including those percent-encoding .. and update.exe, which is
    // not in this folder, gets 404 and never the content of the file outside.
    ASSERT_TRUE(server.start(false, {"--update-dir", root.filePath("update")}));
    EXPECT_EQ(http(server.webBase() + "/update/Prog-1.0_b").bytes, "inside");
    for (const char* name : {"missing.exe", ".hidden", "sub", "..%2Fsecret.ini",
                             "%2E%2E%2Fsecret.ini", "a%20b", "update.exe"}) {
        const HttpResult refused = http(server.webBase() + "/update/" + name);
        EXPECT_EQ(refused.status, 404) << name;
        EXPECT_FALSE(refused.bytes.contains("outside")) << name;
    }
}

TEST_F(TivanoServer, TheUpdateRatePacesTheBody)
{
    QTemporaryDir folder;
    // The content depends on the index, so the body is not uniform and a misplaced or repeated
    // chunk changes the bytes compared at the end.
    QByteArray bytes(200 * 1024, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 1024);
    {
        QFile file(folder.filePath("update.exe"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    server.stop();
    ASSERT_TRUE(server.start(false, {"--update-dir", folder.path(), "--update-rate", "100"}));
    // A client that leaves midway costs the server nothing it needs later.
    {
        // A raw socket requests the file, waits for the first paced bytes and aborts. The server
        // thus sees a client leave midway before the full download below.
        QTcpSocket leaving;
        leaving.connectToHost(QHostAddress::LocalHost, server.webPort());
        ASSERT_TRUE(leaving.waitForConnected(5000));
        leaving.write("GET /update/update.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        ASSERT_TRUE(leaving.waitForReadyRead(5000));
        leaving.abort();
    }
    // The timer covers only the full download, which starts after the aborted one.
    QElapsedTimer clock;
    clock.start();
    const HttpResult served = http(server.webBase() + "/update/update.exe");
    // 200 KiB at 100 KiB/s: about two seconds, never much less.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(served.length, bytes.size());
    EXPECT_TRUE(served.bytes == bytes);
}

TEST_F(TivanoServer, RegistrationCreatesAnAccountThatLogsIn)
{
    // A GET shows the form, and the POSTs below submit it.
    const HttpResult form = http(server.webBase() + "/register?mode=0&promotion=0");
    EXPECT_TRUE(form.body.contains("name=\"nickname\""));

    QUrlQuery fields;
    fields.addQueryItem("mode", "0");
    fields.addQueryItem("promotion", "9");
    fields.addQueryItem("nickname", QStringLiteral("新朋友"));
    // A five-character password is too short. The page shows an error and no account number.
    fields.addQueryItem("password", "short");
    fields.addQueryItem("confirm", "short");
    const HttpResult refused =
        http(server.webBase() + "/register", fields.toString(QUrl::FullyEncoded).toUtf8());
    EXPECT_FALSE(element(refused.body, "error").isEmpty());
    EXPECT_TRUE(element(refused.body, "Account").isEmpty());

    fields.removeAllQueryItems("password");
    fields.removeAllQueryItems("confirm");
    // A mixed Chinese and Latin password is accepted and echoed back in LogonPassword.
    fields.addQueryItem("password", QStringLiteral("密码pass"));
    fields.addQueryItem("confirm", QStringLiteral("密码pass"));
    const HttpResult created =
        http(server.webBase() + "/register", fields.toString(QUrl::FullyEncoded).toUtf8());
    const QString number = element(created.body, "Account");
    ASSERT_FALSE(number.isEmpty()) << created.body.toStdString();
    EXPECT_EQ(element(created.body, "LogonPassword"), QStringLiteral("密码pass"));
    EXPECT_TRUE(created.body.contains("name=\"Account\""));

    LobbyClient client(server.lobbyPort());
    // The client digests the password's GBK bytes.
    const LoginReplyMessage reply = login(client, false, number.toInt(), {},
                                          Md5Hex(QByteArray("\xC3\xDC\xC2\xEB"
                                                            "pass")));
    // The login succeeds only if the server digested the same bytes the client does, and the
    // nickname comes back as registered.
    EXPECT_TRUE(reply.errorText.isEmpty()) << reply.errorText.toStdString();
    EXPECT_EQ(reply.nickName, QStringLiteral("新朋友"));
}

} // namespace
