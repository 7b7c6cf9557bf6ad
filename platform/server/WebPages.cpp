/*
 * Builds the hall's HTML pages and navigation data from rows the caller passes in; nothing here
 * reads the store. Every page goes through page(), which wraps an escaped title, the shared
 * stylesheet and a body that must already be markup with its stored texts passed through escape().
 * Room listings run roomsOf, then roomList, then roomItem, filtering by area id and linking
 * through roomLink. Registration pairs registrationForm, checkRegistration and registrationResult.
 */
#include "WebPages.h"

#include "Gbk.h"
#include "NicknameRules.h"
#include "Vocabulary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace WebPages {

namespace {

// Inlined into every page's head by page(), so a page needs no second request for its style.
const char* const Style = R"css(
body { font-family: "WenQuanYi Micro Hei", "宋体", sans-serif; font-size: 13px; color: #1e2a38;
       background: #f3f7fc; margin: 0; }
header { background: linear-gradient(#2a6fc0, #1b4f92); color: #fff; padding: 10px 16px; }
header h1 { font-size: 18px; margin: 0; }
main { padding: 12px 16px; }
section { background: #fff; border: 1px solid #c9d8ea; border-radius: 4px; margin-bottom: 12px; }
section h2 { font-size: 14px; margin: 0; padding: 6px 10px; background: #e4eef9;
             border-bottom: 1px solid #c9d8ea; }
ul.rooms { list-style: none; margin: 0; padding: 6px 10px; display: flex; flex-wrap: wrap; }
ul.rooms li { width: 220px; margin: 4px 8px 4px 0; }
ul.rooms a { color: #164f96; text-decoration: none; font-weight: bold; }
ul.rooms a:hover { text-decoration: underline; }
.number { color: #6b7c90; }
.lock { color: #c0392b; }
.error { color: #c0392b; font-weight: bold; }
form p { margin: 8px 0; }
label { display: inline-block; width: 80px; }
)css";

// The link and name are escaped, the number goes in as an integer, and the lock note appears only
// for rooms with a password.
QString roomItem(const Room& room, uint16_t roomPort)
{
    return QStringLiteral("<li><a href=\"%1\">%2</a> <span class=\"number\">(%3)</span>%4</li>")
        .arg(escape(roomLink(room, roomPort)), escape(room.name))
        .arg(room.number)
        .arg(room.hasPassword ? QStringLiteral(" <span class=\"lock\">需要密码</span>")
                              : QString());
}

// An area or search with no rooms gets a paragraph instead of an empty list.
QString roomList(const QList<Room>& rooms, uint16_t roomPort)
{
    QString items;
    for (const Room& room : rooms)
        items += roomItem(room, roomPort);
    return items.isEmpty() ? QStringLiteral("<p>暂无房间。</p>")
                           : QStringLiteral("<ul class=\"rooms\">%1</ul>").arg(items);
}

// Keeps the given order; a room whose area id matches no Area appears in no hall section and on no
// area page.
QList<Room> roomsOf(const QList<Room>& rooms, int32_t area)
{
    QList<Room> result;
    for (const Room& room : rooms) {
        if (room.area == area)
            result << room;
    }
    return result;
}

} // namespace

QString escape(const QString& text)
{
    // toHtmlEscaped covers <, >, & and double quotes; single quotes are added so stored text
    // cannot end a single-quoted attribute either.
    return text.toHtmlEscaped().replace('\'', QLatin1String("&#39;"));
}

QByteArray page(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                          "<title>%1</title><style>%2</style></head>\n<body>%3</body></html>\n")
        .arg(escape(title), QString::fromUtf8(Style), body)
        .toUtf8();
}

QString roomLink(const Room& room, uint16_t roomPort)
{
    // Room 12 in area 3 with a password and no port of its own, given roomPort 9000, yields
    // room:12,3,9000,1; a room's own port takes the place of roomPort.
    return QStringLiteral("room:%1,%2,%3,%4")
        .arg(room.number)
        .arg(room.area)
        .arg(room.port ? room.port : roomPort)
        .arg(room.hasPassword ? 1 : 0);
}

QByteArray hallPage(const QList<Area>& areas, const QList<Room>& rooms, uint16_t roomPort,
                    const std::optional<Account>& visitor)
{
    QString body = QStringLiteral("<header><h1>Tivano 视频聊天大厅</h1>");
    // The welcome line appears only for a signed-in visitor, showing the title GetUserTitle gives
    // for type, level and week star.
    if (visitor) {
        body += QStringLiteral("<div id=\"welcome\">欢迎您，%1（%2）</div>")
                    .arg(escape(visitor->nickName),
                         escape(GetUserTitle(visitor->userType, visitor->userLevel,
                                             visitor->weekStar)));
    }
    body += QStringLiteral("</header><main>");
    // One section per area in the order given, each with its own rooms or the empty notice.
    for (const Area& area : areas) {
        body += QStringLiteral("<section><h2>%1</h2>%2</section>")
                    .arg(escape(area.name), roomList(roomsOf(rooms, area.id), roomPort));
    }
    body += QStringLiteral("</main>");
    return page(QStringLiteral("Tivano 大厅"), body);
}

QByteArray areaPage(const Area& area, const QList<Room>& rooms, uint16_t roomPort)
{
    return page(area.name,
                QStringLiteral("<header><h1>%1</h1></header><main><section>%2</section></main>")
                    .arg(escape(area.name), roomList(roomsOf(rooms, area.id), roomPort)));
}

QList<Room> findRooms(const QList<Room>& rooms, const QString& key)
{
    // An empty or all-space key finds nothing rather than every room.
    const QString wanted = key.trimmed();
    QList<Room> result;
    if (wanted.isEmpty())
        return result;
    for (const Room& room : rooms) {
        // Numbers match only as their whole decimal text, so "12" finds room 12 but not 123, while
        // names match any substring regardless of case.
        if (QString::number(room.number) == wanted ||
            room.name.contains(wanted, Qt::CaseInsensitive))
            result << room;
    }
    return result;
}

QByteArray searchPage(const QString& key, const QList<Room>& rooms, uint16_t roomPort)
{
    const QList<Room> found = findRooms(rooms, key);
    const QString list = found.isEmpty()
                             ? QStringLiteral("<p>没有找到与“%1”相符的房间。</p>").arg(escape(key))
                             : roomList(found, roomPort);
    return page(
        QStringLiteral("房间搜索"),
        QStringLiteral("<header><h1>搜索：%1</h1></header><main><section>%2</section></main>")
            .arg(escape(key), list));
}

QByteArray navigationData(const QList<Area>& areas, const QList<Room>& rooms,
                          const QHash<int32_t, int>& online, const QString& webBase)
{
    int total = 0;
    QJsonArray entries;
    // Each area counts the online users of its rooms, a room missing from online counting 0; total
    // sums the areas, so rooms outside every area are left out.
    for (const Area& area : areas) {
        int count = 0;
        for (const Room& room : roomsOf(rooms, area.id))
            count += online.value(room.number, 0);
        total += count;
        // Every value, numbers included, goes out as a string, under keys written with surrounding
        // percent signs.
        entries.append(QJsonObject{
            {QStringLiteral("%itemid%"), QString::number(area.id)},
            {QStringLiteral("%name%"), area.name},
            {QStringLiteral("%kindid%"), QString::number(area.kind)},
            {QStringLiteral("%imgid%"), QString::number(area.image)},
            {QStringLiteral("%count%"), QString::number(count)},
            {QStringLiteral("%url%"), QStringLiteral("%1/area?id=%2").arg(webBase).arg(area.id)},
        });
    }
    const QJsonObject data{{QStringLiteral("total"), QString::number(total)},
                           {QStringLiteral("area"), entries}};
    // Compact JSON wrapped in response( and ), so the reply is a call of that function rather than
    // bare JSON.
    return "response(" + QJsonDocument(data).toJson(QJsonDocument::Compact) + ")";
}

QByteArray bannerPage()
{
    // Fixed markup whose element carries both id and name successed for the client to find;
    // nothing stored goes into it.
    return page(QStringLiteral("Tivano"),
                QStringLiteral("<div id=\"successed\" name=\"successed\" style=\"height:100px;"
                               "background:linear-gradient(90deg,#1b4f92,#3d9ad6);color:#fff;"
                               "padding:14px 20px;box-sizing:border-box\">"
                               "<div style=\"font-size:26px;font-weight:bold\">Tivano</div>"
                               "<div>视频聊天室 · 今晚的舞台属于你</div></div>"));
}

QByteArray infoPage(const QString& title, const QString& text)
{
    // Both title and text are escaped, so text always shows as plain characters, never as markup.
    return page(title,
                QStringLiteral("<header><h1>%1</h1></header><main><section><p style=\"padding:"
                               "10px\">%2</p></section></main>")
                    .arg(escape(title), escape(text)));
}

QByteArray registrationForm(int mode, int promotion, const QString& error, const QString& nickName)
{
    QString body = QStringLiteral("<header><h1>注册新帐号</h1></header><main><section "
                                  "style=\"padding:10px\">");
    if (!error.isEmpty())
        body += QStringLiteral("<p class=\"error\" id=\"error\">%1</p>").arg(escape(error));
    // mode and promotion travel as hidden fields so the POST to /register sends them back; after a
    // refusal the nickname is refilled, escaped, but the password boxes are left empty. The
    // password maxlength of 20 matches checkRegistration's upper limit.
    body +=
        QStringLiteral(
            "<form method=\"post\" action=\"/register\">"
            "<input type=\"hidden\" name=\"mode\" value=\"%1\">"
            "<input type=\"hidden\" name=\"promotion\" value=\"%2\">"
            "<p><label for=\"nickname\">昵称：</label><input id=\"nickname\" name=\"nickname\" "
            "maxlength=\"30\" value=\"%3\"></p>"
            "<p><label for=\"password\">密码：</label><input id=\"password\" name=\"password\" "
            "type=\"password\" maxlength=\"20\"></p>"
            "<p><label for=\"confirm\">确认密码：</label><input id=\"confirm\" name=\"confirm\" "
            "type=\"password\" maxlength=\"20\"></p>"
            "<p><input id=\"register\" type=\"submit\" value=\"立即注册\"></p></form>"
            "<p>昵称1到30个字节（一个汉字占两个字节），密码6到20个字符。</p></section></main>")
            .arg(mode)
            .arg(promotion)
            .arg(escape(nickName));
    return page(QStringLiteral("用户注册"), body);
}

QByteArray registrationResult(int32_t number, const QString& password, bool guest)
{
    // The password is written into the page, escaped, where the client reads it by LogonPassword;
    // guest changes only the heading.
    const QString body =
        QStringLiteral("<header><h1>%1</h1></header><main><section style=\"padding:10px\">"
                       "<p>您的帐号：<b id=\"Account\" name=\"Account\">%2</b></p>"
                       "<p>您的密码：<b id=\"LogonPassword\" name=\"LogonPassword\">%3</b></p>"
                       "<p>请牢记您的帐号和密码。</p></section></main>")
            .arg(guest ? QStringLiteral("游客帐号已创建") : QStringLiteral("注册成功"))
            .arg(number)
            .arg(escape(password));
    return page(QStringLiteral("注册成功"), body);
}

QString checkRegistration(const QString& nickName, const QString& password,
                          const QString& confirmation)
{
    // The nickname is checked trimmed, so spaces around it are not held against it, and its
    // refusal is returned before any password check.
    const QString problem = NicknameProblem(nickName.trimmed());
    if (!problem.isEmpty())
        return problem;
    // The profile dialog's password boxes take 20 characters.
    if (password.size() < 6 || password.size() > 20)
        return QStringLiteral("密码长度必须为6到20个字符！");
    // Compared only after the length check, so a short password is reported as short even when the
    // two entries differ.
    if (password != confirmation)
        return QStringLiteral("两次输入的密码不一致！");
    return {};
}

} // namespace WebPages
