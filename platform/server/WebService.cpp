#include "WebService.h"

#include <QDateTime>

#include "Digest.h"
#include "FileBody.h"
#include "Gbk.h"
#include "PasswordVerifier.h"
#include "Store.h"
#include "Vocabulary.h"
#include "WebPages.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QUrlQuery>

#include <openssl/rand.h>

namespace {

const QByteArray Html = QByteArrayLiteral("text/html; charset=utf-8");

QHttpServerResponse
html(const QByteArray& body,
     QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok)
{
    return QHttpServerResponse(Html, body, status);
}

// A file name "/update/" serves: letters, digits, '.', '_' and '-', not
// starting with a dot, so no path leaves the folder.
bool servableName(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    return allowed.match(name).hasMatch();
}

int intParameter(const QUrlQuery& query, const QString& name)
{
    return query.queryItemValue(name, QUrl::FullyDecoded).toInt();
}

QString textParameter(const QUrlQuery& query, const QString& name)
{
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

// Form fields of a urlencoded body ('+' is a space there).
QUrlQuery formOf(const QByteArray& body)
{
    QByteArray text = body;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

QString randomPassword()
{
    static const char Alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char bytes[12];
    RAND_bytes(bytes, sizeof bytes);
    QString password;
    for (unsigned char b : bytes)
        password += QLatin1Char(Alphabet[b % (sizeof Alphabet - 1)]);
    return password;
}

} // namespace

WebService::WebService(Store& database, const ServerConfig& config, OnlineCounts onlineCounts)
    : m_database(database), m_config(config), m_onlineCounts(std::move(onlineCounts))
{
}

QString WebService::webBase() const
{
    return QStringLiteral("http://%1:%2").arg(m_config.host).arg(m_port);
}

bool WebService::start(uint16_t roomPort, QString* error)
{
    m_roomPort = roomPort;
    addRoutes();
    m_port = m_server.listen(QHostAddress(m_config.host), m_config.webPort);
    if (m_port == 0) {
        *error = QStringLiteral("cannot bind the web service to %1:%2")
                     .arg(m_config.host)
                     .arg(m_config.webPort);
        return false;
    }
    return true;
}

void WebService::addRoutes()
{
    // The simple pages of the client's buttons and links.
    struct InfoPage
    {
        const char* path;
        const char* title;
        const char* text;
    };
    static const InfoPage pages[] = {
        {"/", "Tivano 官方网站", "欢迎来到 Tivano 视频聊天室平台。"},
        {"/ht", "Tivano 互动", "精彩活动即将开始，敬请期待。"},
        {"/findpwd", "密码找回", "请携带注册信息联系客服找回密码。"},
        {"/exchange", "积分兑换", "积分可在房间内兑换为金币。"},
        {"/help", "帮助中心", "登录后在大厅中点击房间即可进入聊天。"},
    };
    for (const InfoPage& page : pages) {
        m_server.route(QString::fromLatin1(page.path), [&page] {
            return html(
                WebPages::infoPage(QString::fromUtf8(page.title), QString::fromUtf8(page.text)));
        });
    }
    m_server.route("/recharge", [](const QHttpServerRequest& request) {
        const int agent = intParameter(request.query(), QStringLiteral("agentID"));
        QString text = QStringLiteral("请联系客服为您的帐号充值金币。");
        if (agent > 0)
            text += QStringLiteral(" 代理号：%1").arg(agent);
        return html(WebPages::infoPage(QStringLiteral("金币充值"), text));
    });
    m_server.route("/banner", [] { return html(WebPages::bannerPage()); });
    // The update program and its ".sha256" beside it, streamed at the
    // configured rate.
    m_server.route("/update/<arg>", QHttpServerRequest::Method::Get,
                   [this](const QString& name, QHttpServerResponder&& responder) {
                       auto file = std::make_unique<QFile>(QDir(m_config.updateDir).filePath(name));
                       if (!servableName(name) || !QFileInfo(*file).isFile() ||
                           !file->open(QIODevice::ReadOnly)) {
                           responder.write(WebPages::infoPage(QStringLiteral("未找到"),
                                                              QStringLiteral("没有这个文件。")),
                                           Html, QHttpServerResponder::StatusCode::NotFound);
                           return;
                       }
                       responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
                       responder.writeHeader("Content-Type", "application/octet-stream");
                       const qint64 length = file->size();
                       responder.writeHeader("Content-Length", QByteArray::number(length));
                       responder.writeBody(QByteArray()); // ends the headers
                       FileBody::send(responder.socket(), std::move(file), length,
                                      m_config.updateRateKiB);
                   });

    m_server.route("/hall", [this](const QHttpServerRequest& request) {
        const QUrlQuery query = request.query();
        std::optional<Account> visitor =
            m_database.account(intParameter(query, QStringLiteral("UserID")));
        // Greet only a visitor whose digest checks out.
        if (visitor && !PasswordVerifier::check(visitor->verifier,
                                                textParameter(query, QStringLiteral("UserPass"))))
            visitor.reset();
        return html(WebPages::hallPage(m_database.areas(), linkedRooms(), m_roomPort, visitor));
    });
    m_server.route("/area", [this](const QHttpServerRequest& request) {
        const int id = intParameter(request.query(), QStringLiteral("id"));
        for (const Area& area : m_database.areas()) {
            if (area.id == id)
                return html(WebPages::areaPage(area, linkedRooms(), m_roomPort));
        }
        return html(WebPages::infoPage(QStringLiteral("大厅"), QStringLiteral("没有这个分区。")),
                    QHttpServerResponse::StatusCode::NotFound);
    });
    m_server.route("/search", [this](const QHttpServerRequest& request) {
        return html(WebPages::searchPage(textParameter(request.query(), QStringLiteral("key")),
                                         linkedRooms(), m_roomPort));
    });
    m_server.route("/navigation", [this] {
        return QHttpServerResponse(QByteArrayLiteral("application/javascript; charset=utf-8"),
                                   WebPages::navigationData(m_database.areas(), linkedRooms(),
                                                            m_onlineCounts(), webBase()));
    });
    m_server.route("/register",
                   [this](const QHttpServerRequest& request) { return registration(request); });
}

QList<Room> WebService::linkedRooms()
{
    QList<Room> rooms = m_database.rooms();
    // A room another process serves is entered on that process's port.
    const QHash<int32_t, uint16_t> served =
        m_database.servedRoomPorts(QDateTime::currentMSecsSinceEpoch() - Store::ClaimLifetimeMs);
    for (Room& room : rooms) {
        if (room.port == 0)
            room.port = served.value(room.number, 0);
    }
    return rooms;
}

QHttpServerResponse WebService::registration(const QHttpServerRequest& request)
{
    const bool posted = request.method() == QHttpServerRequest::Method::Post;
    const QUrlQuery fields = posted ? formOf(request.body()) : request.query();
    const int mode = intParameter(fields, QStringLiteral("mode"));
    const int promotion = intParameter(fields, QStringLiteral("promotion"));
    if (mode == 2)
        return createGuest(promotion);
    if (!posted)
        return html(WebPages::registrationForm(mode, promotion, {}));

    const QString nickName = textParameter(fields, QStringLiteral("nickname")).trimmed();
    const QString password = textParameter(fields, QStringLiteral("password"));
    const QString refusal = WebPages::checkRegistration(
        nickName, password, textParameter(fields, QStringLiteral("confirm")));
    if (!refusal.isEmpty())
        return html(WebPages::registrationForm(mode, promotion, refusal, nickName));

    Account account;
    account.nickName = nickName;
    account.faceIndex = 0;
    account.userType = 1;
    account.userLevel = 100;
    account.promotion = promotion;
    // The client digests the password's bytes as typed, in GBK.
    account.verifier =
        PasswordVerifier::make(Md5Hex(Gbk::encode(password)), m_config.hashIterations);
    const std::optional<Account> stored = m_database.createAccount(account);
    if (!stored)
        return html(WebPages::registrationForm(mode, promotion,
                                               QStringLiteral("注册失败，请稍后再试！"), nickName));
    qInfo().noquote() << "web: registered account" << stored->number;
    return html(WebPages::registrationResult(stored->number, password, false));
}

QHttpServerResponse WebService::createGuest(int promotion)
{
    const QString password = randomPassword();
    Account account;
    account.userType = 0;
    account.userLevel = GuestLevel;
    account.guest = true;
    account.promotion = promotion;
    account.nickName = QStringLiteral("游客%1");
    account.verifier = PasswordVerifier::make(Md5Hex(password.toLatin1()), m_config.hashIterations);
    std::optional<Account> stored = m_database.createAccount(account);
    if (!stored)
        return html(WebPages::infoPage(QStringLiteral("游客登录"),
                                       QStringLiteral("暂时无法创建游客帐号。")),
                    QHttpServerResponse::StatusCode::ServiceUnavailable);
    qInfo().noquote() << "web: guest account" << stored->number;
    return html(WebPages::registrationResult(stored->number, password, true));
}
