// The room window's costs, on a copy of the demo installation against a
// real tivano-server. A chat line appended to a pane and painted, timed line
// by line (median and 99th percentile). Memory as the proportional set size
// of the whole process tree of the client's windows (this process and its
// browser helper processes; the server and the peers are not counted): at
// the login dialog, in the hall with its page shown, and with one room
// window holding three users (each peer a tivano-peer process) and 150 lines.
// A gift from the panel to another user's line, and a group gift to 500
// listeners until each has its record.

#include "BenchRun.h"
#include "ChatLines.h"
#include "Digest.h"
#include "Gbk.h"
#include "PasswordVerifier.h"
#include "RoomBroadcasts.h"
#include "RoomGiftShop.h"
#include "RoomProtocol.h"
#include "ServerProcess.h"
#include "SqliteStore.h"
#include "TGiftPanel.h"
#include "THtmlChatEdit.h"
#include "THtmlChatView.h"
#include "TResDLL.h"
#include "TSpectrumPanel.h"
#include "TestSupport.h"
#include "TframeAVShow.h"
#include "TframeChatView.h"
#include "TfrmGiveGroupGift.h"
#include "TfrmHall.h"
#include "TfrmLaba.h"
#include "TfrmLogin.h"
#include "TfrmRoom.h"
#include "TgSkarn.h"
#include "WebPanes.h"
#include "WindowlessRoom.h"
#include "net/Peer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// The 100 * q th percentile of the samples, in milliseconds.
double percentile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))];
}

QString chatLine(int i)
{
    const ChatParty sender{10002, QStringLiteral("演示用户二"), 1, 1010, -1};
    const ChatParty everybody{};
    const QString text =
        QStringLiteral("<FONT STYLE=\"font:10pt 宋体; color:#000000\">第%1句话%2</FONT>")
            .arg(i)
            .arg(i % 3 == 0 ? QStringLiteral("\\e105") : QString());
    return IncomingChatHtml(sender, everybody, text, i % 5 == 0, QTime::currentTime());
}

void BM_ChatLineWithRepaint(benchmark::State& state)
{
    TResDLL resources(TestSupport::appDir() + "Skarn.rcc");
    THtmlChatView view;
    view.resize(530, 300);
    view.Reset(resources);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        state.SkipWithError("the pane never showed");
        return;
    }
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        const QString line = chatLine(++i);
        QElapsedTimer clock;
        clock.start();
        view.AddHtml(line);
        view.viewport()->repaint();
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p99_ms"] = percentile(samples, 0.99);
}
BENCHMARK(BM_ChatLineWithRepaint)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(3000));

// Proportional set size in kB of a process, from /proc/<pid>/smaps_rollup.
double pssKb(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

struct TreeMemory
{
    double clientMb = 0;
    double helpersMb = 0;
    int helpers = 0;
};

// This process and every browser helper process below it.
TreeMemory treeMemory()
{
    TreeMemory memory;
    memory.clientMb = pssKb(QString::number(::getpid())) / 1024;
    const QString self = QString::number(::getpid());
    QHash<QString, QString> parents;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, QString::fromLatin1(fields[1]));
    }
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        QString ancestor = it.value();
        while (!ancestor.isEmpty() && ancestor != self && ancestor != "0")
            ancestor = parents.value(ancestor);
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(it.key()));
        if (ancestor == self && exe.contains(QLatin1String("QtWebEngineProcess"))) {
            memory.helpersMb += pssKb(it.key()) / 1024;
            ++memory.helpers;
        }
    }
    return memory;
}

// The median of five readings half a second apart: the browser's own
// processes grow and shrink as their collectors run.
TreeMemory settledTreeMemory()
{
    std::vector<TreeMemory> readings;
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(500);
        readings.push_back(treeMemory());
    }
    std::sort(readings.begin(), readings.end(), [](const TreeMemory& a, const TreeMemory& b) {
        return a.clientMb + a.helpersMb < b.clientMb + b.helpersMb;
    });
    return readings[readings.size() / 2];
}

// The client's windows of one login: the data module, the hall, the login dialog.
struct Program
{
    std::unique_ptr<TgSkarn> data = std::make_unique<TgSkarn>();
    std::unique_ptr<TfrmHall> hall =
        std::make_unique<TfrmHall>(data->FaceList, data->imgLstNavigation, QPixmap());
    std::unique_ptr<TfrmLogin> login = std::make_unique<TfrmLogin>(*hall, data->resources());

    Program() { hall->attach(*login); }
    ~Program()
    {
        login.reset();
        hall.reset();
    }
    bool logIn(const QString& account)
    {
        login->show();
        login->cbbUserID->setEditText(account);
        login->edtPassword->setText(QStringLiteral("demo123"));
        QTest::mouseClick(login->btnLogin, Qt::LeftButton);
        if (!TestSupport::waitUntil([&] { return login->result() == QDialog::Accepted; }, 20000))
            return false;
        hall->show();
        return true;
    }
    TfrmRoom* enter(int32_t number, uint16_t port)
    {
        hall->wbHallBeforeNavigate2(QStringLiteral("room:%1,x,%2,0").arg(number).arg(port));
        TfrmRoom* room = nullptr;
        TestSupport::waitUntil(
            [&] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    auto* found = qobject_cast<TfrmRoom*>(window);
                    if (found && found->isVisible() && found->roomNumber() == number)
                        room = found;
                }
                return room != nullptr;
            },
            15000);
        return room;
    }
};

// A demo account's entry into room 1001 on the room port.
TRoomLoginInfo demoLogin(int32_t uid, uint16_t port)
{
    TRoomLoginInfo login;
    login.RoomID = 1001;
    login.UserID = uid;
    login.PasswordDigest = Md5Hex("demo123");
    login.Port = port;
    return login;
}

bool startServer(ServerProcess& server)
{
    if (!server.start())
        return false;
    TestSupport::listLobbyServers(server, {"127.0.0.1"});
    TestSupport::pointPagesAt(server);
    return true;
}

void BM_ReadEditorWithEmoticons(benchmark::State& state)
{
    THtmlChatEdit edit;
    QString html;
    for (int i = 0; i < 100; ++i)
        html += QStringLiteral("话%1\\e1%2").arg(i).arg(i % 40 + 1, 2, 10, QLatin1Char('0'));
    const QString expanded = ExpandEmoticons(html);
    for (auto _ : state) {
        state.PauseTiming();
        edit.SetHtml(expanded);
        state.ResumeTiming();
        benchmark::DoNotOptimize(edit.ReadChatInfo());
    }
}
BENCHMARK(BM_ReadEditorWithEmoticons)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));

void BM_LineFromEnterToAnotherUser(benchmark::State& state)
{
    ServerProcess server(100);
    if (!startServer(server)) {
        state.SkipWithError("the server did not start");
        return;
    }
    Program program;
    TfrmRoom* room =
        program.logIn(QStringLiteral("owner")) ? program.enter(1001, server.roomPort()) : nullptr;
    if (!room) {
        state.SkipWithError("the room was not entered");
        return;
    }
    // The other user: the room's own concerns over the engine library.
    WindowlessRoom other;
    RoomConnection& connection = other.connection;
    RoomChat& chat = other.chat;
    int lines = 0;
    QObject::connect(&chat, &RoomChat::publicHtml, [&lines] { ++lines; });
    bool entered = false;
    QObject::connect(&connection, &RoomConnection::entered, [&entered] { entered = true; });
    connection.Create(&other.sink);
    connection.AddRoomServer(0x0100007F);
    connection.SetLoginAndEnter(demoLogin(10002, server.roomPort()));
    if (!TestSupport::waitUntil([&] { return entered; }, 10000)) {
        state.SkipWithError("the other user did not enter");
        return;
    }
    THtmlChatEdit* editor = room->frameChatView->hceChat;
    for (auto _ : state) {
        state.PauseTiming();
        QTest::qWait(1000); // the service's limit: six lines in five seconds
        editor->SetText(QStringLiteral("测试一句话"));
        const int before = lines;
        state.ResumeTiming();
        QTest::keyClick(editor, Qt::Key_Return);
        const QDeadlineTimer deadline(10000);
        while (lines == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (lines == before) {
            state.SkipWithError("the line never arrived");
            break;
        }
    }
    connection.BeginClose();
}
BENCHMARK(BM_LineFromEnterToAnotherUser)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(5));

// A room window entered straight, without a hall (a hall holds one login).
std::unique_ptr<TfrmRoom> directWindow(TgSkarn& data, uint16_t port, int32_t uid)
{
    auto window = std::make_unique<TfrmRoom>(data, nullptr, nullptr);
    if (!window->Create())
        return nullptr;
    window->AddRoomServer(0x0100007F);
    window->SetLoginAndEnter(demoLogin(uid, port));
    return window;
}

// From "发送喇叭" in the VIP's dialog until the line is in the loudspeaker
// views of three room windows (the sender's and two others), on loopback.
void BM_LoudspeakerToThreeHorns(benchmark::State& state)
{
    ServerProcess server(100);
    if (!startServer(server)) {
        state.SkipWithError("the server did not start");
        return;
    }
    Program program;
    TfrmRoom* vip =
        program.logIn(QStringLiteral("vip")) ? program.enter(1001, server.roomPort()) : nullptr;
    std::unique_ptr<TfrmRoom> second = directWindow(*program.data, server.roomPort(), 10001);
    std::unique_ptr<TfrmRoom> third = directWindow(*program.data, server.roomPort(), 10002);
    const std::vector<TfrmRoom*> windows{vip, second.get(), third.get()};
    if (!vip || !second || !third ||
        !TestSupport::waitUntil(
            [&] {
                return std::all_of(windows.begin(), windows.end(),
                                   [](TfrmRoom* w) { return w->users().users().size() == 3; });
            },
            15000)) {
        state.SkipWithError("the three windows did not meet");
        return;
    }
    int lines = 0;
    for (TfrmRoom* window : windows) {
        // After the view's own slot: the line is in the view when this counts it.
        QObject::connect(&window->notices(), &RoomNotices::loudspeakerLine, [&lines] { ++lines; });
    }
    QTest::mouseClick(vip->frameChatView->btnLaba, Qt::LeftButton);
    TfrmLaba* laba = vip->broadcasts().laba();
    if (!laba) {
        state.SkipWithError("the loudspeaker did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTest::qWait(1000); // the service's limit: six lines in five seconds
        laba->htmlchtdt->SetText(QStringLiteral("喇叭一句话"));
        const int expected = lines + 3;
        state.ResumeTiming();
        laba->btnSend->click();
        const QDeadlineTimer deadline(10000);
        while (lines < expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (lines < expected) {
            state.SkipWithError("the line did not reach every window");
            break;
        }
    }
}
BENCHMARK(BM_LoudspeakerToThreeHorns)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(5));

// From a click on a gift in the giver's panel until the receiver (the
// room's concerns over the engine library) has the gift line, on loopback.
void BM_GiftClickToReceiversLine(benchmark::State& state)
{
    ServerProcess server(100);
    if (!startServer(server)) {
        state.SkipWithError("the server did not start");
        return;
    }
    Program program;
    TfrmRoom* giver =
        program.logIn(QStringLiteral("rich")) ? program.enter(1001, server.roomPort()) : nullptr;
    WindowlessRoom taker;
    int lines = 0;
    QObject::connect(&taker.chat, &RoomChat::publicHtml, [&lines](const QString& html) {
        lines += html.contains(QStringLiteral("送给")) ? 1 : 0;
    });
    taker.connection.Create(&taker.sink);
    taker.connection.AddRoomServer(0x0100007F);
    taker.connection.SetLoginAndEnter(demoLogin(10002, server.roomPort()));
    if (!giver || !TestSupport::waitUntil(
                      [&] {
                          return giver->users().FindUser(10002) &&
                                 giver->pnlGift->lvGift[0]->count() > 0;
                      },
                      15000)) {
        state.SkipWithError("the two did not meet");
        return;
    }
    giver->giftShop().ChooseReceiver(10002, QStringLiteral("演示用户二"));
    QListWidget* romance = giver->pnlGift->lvGift[0];
    const QPoint rose = romance->visualItemRect(romance->item(0)).center();
    std::vector<double> samples;
    for (auto _ : state) {
        const int before = lines;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(romance->viewport(), Qt::LeftButton, {}, rose);
        const QDeadlineTimer deadline(10000);
        while (lines == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (lines == before) {
            state.SkipWithError("the line never arrived");
            break;
        }
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p99_ms"] = percentile(samples, 0.99);
    taker.connection.BeginClose();
}
BENCHMARK(BM_GiftClickToReceiversLine)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(200));

// Listeners in room 1001 on one transport of their own: each connection
// enters a new account and counts the gift lines that name it receiver.
class Listeners
{
public:
    Listeners(Store& store, int count, uint16_t port) : m_port(port)
    {
        m_peer.Startup(static_cast<size_t>(count) + 8);
        const QString verifier = PasswordVerifier::make(Md5Hex("demo123"), 1);
        for (int i = 0; i < count; ++i) {
            Account account;
            account.nickName = QStringLiteral("听众%1");
            account.verifier = verifier;
            const int32_t number = store.createAccount(account)->number;
            m_accounts[m_peer.Connect("127.0.0.1", port)] = number;
        }
    }
    ~Listeners() { m_peer.Shutdown(0); }

    // Waits up to limit for something to arrive, then takes it.
    void waitAndDrain(std::chrono::milliseconds limit)
    {
        m_peer.WaitForPacket(limit);
        drain();
    }
    // Takes what arrived: entries for the accepted connections, records.
    void drain()
    {
        while (auto packet = m_peer.Receive()) {
            if (packet->data.empty())
                continue;
            if (packet->data[0] == net::PacketId::ConnectionAccepted) {
                RoomProtocol::Envelope enter;
                enter.mutable_enter()->set_version(RoomProtocol::Version);
                enter.mutable_enter()->set_room(1001);
                enter.mutable_enter()->set_user(m_accounts[packet->connection]);
                enter.mutable_enter()->set_password_digest(Md5Hex("demo123").toStdString());
                send(packet->connection, enter);
                continue;
            }
            RoomProtocol::Envelope message;
            if (packet->data[0] != net::PacketId::MessageUser ||
                !RoomProtocol::decodeMessage(
                    QByteArrayView(reinterpret_cast<const char*>(packet->data.data()) + 1,
                                   static_cast<qsizetype>(packet->data.size()) - 1),
                    &message))
                continue;
            if (!message.has_bundle())
                take(packet->connection, message);
            for (const std::string& part : message.bundle().messages()) {
                RoomProtocol::Envelope inner;
                if (RoomProtocol::decodeMessage(
                        QByteArrayView(part.data(), static_cast<qsizetype>(part.size())), &inner))
                    take(packet->connection, inner);
            }
        }
    }
    int entered() const { return m_entered; }
    int records() const { return m_records; }

private:
    void take(net::ConnectionId connection, const RoomProtocol::Envelope& message)
    {
        if (message.has_entered())
            ++m_entered;
        else if (message.has_gift_line() && message.gift_line().to().id() == m_accounts[connection])
            ++m_records;
    }
    void send(net::ConnectionId connection, const RoomProtocol::Envelope& message)
    {
        QByteArray bytes = RoomProtocol::encodeMessage(message);
        bytes.prepend(static_cast<char>(net::PacketId::MessageUser));
        m_peer.Send(bytes.constData(), static_cast<size_t>(bytes.size()), connection);
    }

    uint16_t m_port;
    net::Peer m_peer;
    std::map<net::ConnectionId, int32_t> m_accounts;
    int m_entered = 0;
    int m_records = 0;
};

// One group gift to every other user of a room of 500 listeners, from the
// click on "发送" until every receiver has its record, on loopback. Each
// gift's line also goes to everybody in the room.
void BM_GroupGiftToFiveHundred(benchmark::State& state)
{
    const int count = BenchSmoke() ? 10 : 500;
    ServerProcess server(1);
    if (!startServer(server)) {
        state.SkipWithError("the server did not start");
        return;
    }
    SqliteStore store;
    store.open(server.databasePath());
    Program program;
    TfrmRoom* giver =
        program.logIn(QStringLiteral("rich")) ? program.enter(1001, server.roomPort()) : nullptr;
    Listeners listeners(store, count, server.roomPort());
    if (!giver || !TestSupport::waitUntil(
                      [&] {
                          listeners.drain();
                          return listeners.entered() == count &&
                                 giver->users().users().size() == size_t(count) + 1;
                      },
                      60000)) {
        state.SkipWithError("the listeners did not all enter");
        return;
    }
    giver->giftShop().ShowGroupGift();
    TfrmGiveGroupGift* group = giver->giftShop().groupGift();
    group->cbAll->click();
    group->cbbCount->setEditText(QStringLiteral("1"));
    for (auto _ : state) {
        const int before = listeners.records();
        QElapsedTimer clock;
        clock.start();
        group->btnSend->click();
        const QDeadlineTimer deadline(60000);
        // The window's events and the listeners' packets in turn, without spinning.
        while (listeners.records() < before + count && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            listeners.waitAndDrain(std::chrono::milliseconds(1));
        }
        if (listeners.records() < before + count) {
            state.SkipWithError("not every receiver had its record");
            break;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["receivers"] = count;
}
BENCHMARK(BM_GroupGiftToFiveHundred)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(3));

// How far a memory benchmark takes the program before it measures.
enum class Stage
{
    LoginDialog, // the dialog with its banner page
    Hall,        // logged in, the hall with its page shown
    Room         // and room 1001 with three users and 150 lines
};

// The tree's memory once the program has reached the stage from a fresh
// start in this process (each figure is measured in a process of its own);
// for a room, also the hall's figure just before it was entered.
struct StageMemory
{
    TreeMemory atStage;
    TreeMemory hallBeforeRoom;
    int roomUsers = 0;
};
std::optional<StageMemory> reachStage(benchmark::State& state, const ServerProcess& server,
                                      Stage stage)
{
    StageMemory memory;
    Program program;
    program.login->show();
    // The banner's page on show, as a user sees it.
    if (!TestSupport::waitUntil(
            [&] {
                return program.login->wbLoginBar &&
                       program.login->wbLoginBar->widget()->isVisible();
            },
            20000)) {
        state.SkipWithError("the banner page never showed");
        return std::nullopt;
    }
    QTest::qWait(1500);
    if (stage == Stage::LoginDialog) {
        memory.atStage = settledTreeMemory();
        return memory;
    }
    if (!program.logIn(QStringLiteral("demo"))) {
        state.SkipWithError("no login");
        return std::nullopt;
    }
    // One question to the page at a time: a question per poll would pile up
    // answers in this process and swell the very figure measured.
    struct PageState
    {
        bool asked = false;
        bool shown = false;
    };
    const auto page = std::make_shared<PageState>();
    if (!program.hall->wbHall) {
        state.SkipWithError("no hall page");
        return std::nullopt;
    }
    const bool shown = TestSupport::waitUntil(
        [&] {
            if (!page->asked) {
                page->asked = true;
                program.hall->wbHall->toPlainText([page](const QString& text) {
                    page->shown = text.contains(QStringLiteral("演示房间"));
                    page->asked = false;
                });
            }
            return page->shown;
        },
        20000);
    if (!shown) {
        state.SkipWithError("the hall page never showed its rooms");
        return std::nullopt;
    }
    QTest::qWait(1500);
    memory.hallBeforeRoom = settledTreeMemory();
    if (stage == Stage::Hall) {
        memory.atStage = memory.hallBeforeRoom;
        return memory;
    }
    TfrmRoom* room = program.enter(1001, server.roomPort());
    if (!room) {
        state.SkipWithError("the room was not entered");
        return std::nullopt;
    }
    // Two more users, each a tivano-peer process.
    int entries = 0;
    QObject::connect(&room->chat(), &RoomChat::publicHtml, [&entries] { ++entries; });
    std::vector<std::unique_ptr<QProcess>> peers;
    for (const int user : {10002, 10003}) {
        auto peer = std::make_unique<QProcess>();
        peer->start(QStringLiteral(TIVANO_PEER),
                    {"--port", QString::number(server.roomPort()), "--user", QString::number(user),
                     "--stay", "120"});
        peers.push_back(std::move(peer));
    }
    if (!TestSupport::waitUntil([&] { return entries >= 2; }, 15000)) {
        state.SkipWithError("the two other users did not enter");
        return std::nullopt;
    }
    // 150 lines as the engine delivers them; the server lets one user say
    // only six lines in five seconds.
    for (int i = 1; i <= 150; ++i) {
        room->sink().OnShowMessage(Gbk::encode(chatLine(i)).constData(), 1, 1);
        QCoreApplication::processEvents();
    }
    memory.atStage = settledTreeMemory();
    memory.roomUsers = static_cast<int>(room->users().users().size());
    for (auto& peer : peers) {
        peer->terminate();
        peer->waitForFinished(5000);
    }
    return memory;
}

void measureStage(benchmark::State& state, const char* name, Stage stage)
{
    if (MeasuredInOwnProcess(state, name)) {
        for (auto _ : state) {
        }
        return;
    }
    ServerProcess server(100);
    if (!startServer(server)) {
        state.SkipWithError("the server did not start");
        return;
    }
    for (auto _ : state) {
        const std::optional<StageMemory> memory = reachStage(state, server, stage);
        if (!memory)
            return;
        const TreeMemory& at = memory->atStage;
        state.counters["client_MB"] = at.clientMb;
        state.counters["helpers_MB"] = at.helpersMb;
        state.counters["helpers"] = at.helpers;
        state.counters["tree_MB"] = at.clientMb + at.helpersMb;
        if (stage == Stage::Room) {
            const TreeMemory& hall = memory->hallBeforeRoom;
            state.counters["hall_tree_MB"] = hall.clientMb + hall.helpersMb;
            state.counters["room_added_MB"] =
                at.clientMb + at.helpersMb - hall.clientMb - hall.helpersMb;
            state.counters["room_users"] = memory->roomUsers;
        }
    }
}

// The proportional set size of the program's process tree at the login
// dialog (goal: at most 120 MB), with the hall open (at most 180 MB), and
// what a room with three users and 150 lines adds to the hall (at most 25 MB).
void BM_TreeMemoryAtLoginDialog(benchmark::State& state)
{
    measureStage(state, "BM_TreeMemoryAtLoginDialog", Stage::LoginDialog);
}
BENCHMARK(BM_TreeMemoryAtLoginDialog)->Unit(benchmark::kSecond)->Iterations(1);

void BM_TreeMemoryInHall(benchmark::State& state)
{
    measureStage(state, "BM_TreeMemoryInHall", Stage::Hall);
}
BENCHMARK(BM_TreeMemoryInHall)->Unit(benchmark::kSecond)->Iterations(1);

void BM_TreeMemoryWithRoom(benchmark::State& state)
{
    measureStage(state, "BM_TreeMemoryWithRoom", Stage::Room);
}
BENCHMARK(BM_TreeMemoryWithRoom)->Unit(benchmark::kSecond)->Iterations(1);

// A tivano-peer of the demo installation in room 1001 on a microphone of the
// mode, publishing the test pattern and the tone for two minutes.
std::unique_ptr<QProcess> startMicPeer(const ServerProcess& server, int32_t user, int mode)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TIVANO_APP_DIR"), QStringLiteral(TIVANO_DIST_DIR));
    auto peer = std::make_unique<QProcess>();
    peer->setProcessEnvironment(environment);
    peer->start(QStringLiteral(TIVANO_PEER),
                {"--port", QString::number(server.roomPort()), "--user", QString::number(user),
                 "--mic", QString::number(mode), "--stay", "120"});
    return peer;
}

// The client's CPU time over the wall time while its room shows three public
// microphones, each a tivano-peer sending the test pattern and the tone:
// decoding, painting, playing and the spectra, the relay in the server.
void BM_ThreePublicFramesShareOfACore(benchmark::State& state)
{
    ServerProcess server(100);
    if (!startServer(server)) {
        state.SkipWithError("the server did not start");
        return;
    }
    Program program;
    TfrmRoom* room =
        program.logIn(QStringLiteral("demo")) ? program.enter(1001, server.roomPort()) : nullptr;
    if (!room) {
        state.SkipWithError("the room was not entered");
        return;
    }
    std::vector<std::unique_ptr<QProcess>> peers;
    for (const int user : {10002, 10004, 10005}) {
        peers.push_back(startMicPeer(server, user, 1));
        // One at a time, so that each takes the next position.
        TestSupport::waitUntil([&] { return room->users().FindUser(user) != nullptr; }, 15000);
    }
    const std::array frames{room->frameAV1, room->frameAV2, room->frameAV3};
    const bool showing = TestSupport::waitUntil(
        [&] {
            return std::all_of(frames.begin(), frames.end(), [](TframeAVShow* frame) {
                return frame->UserID != 0 && frame->gaugeSpectrum->isVisible();
            });
        },
        20000);
    if (!showing) {
        state.SkipWithError("the three microphones were not shown");
        return;
    }
    const int ms = BenchSmoke() ? 300 : 5000;
    for (auto _ : state)
        state.counters["core_percent"] = CoreShareOver(ms);
    for (auto& peer : peers) {
        peer->terminate();
        peer->waitForFinished(5000);
    }
}
BENCHMARK(BM_ThreePublicFramesShareOfACore)->Unit(benchmark::kSecond)->Iterations(1);

// This process's resident memory in bytes.
int64_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Ten floating frames, each watching a tivano-peer on a private microphone
// that anyone may watch: the client's share of a core, and what each frame
// adds to its resident memory (run alone for the memory figure).
void BM_TenPrivateFrames(benchmark::State& state)
{
    ServerProcess server(100);
    if (!startServer(server)) {
        state.SkipWithError("the server did not start");
        return;
    }
    Program program;
    TfrmRoom* room =
        program.logIn(QStringLiteral("demo")) ? program.enter(1001, server.roomPort()) : nullptr;
    if (!room) {
        state.SkipWithError("the room was not entered");
        return;
    }
    const std::vector<int32_t> holders{10002, 10004, 10005, 10009, 10010,
                                       10011, 10012, 10013, 10017, 10018};
    std::vector<std::unique_ptr<QProcess>> peers;
    for (const int32_t user : holders)
        peers.push_back(startMicPeer(server, user, 2));
    const bool onMics = TestSupport::waitUntil(
        [&] {
            return std::all_of(holders.begin(), holders.end(), [&](int32_t user) {
                const TUserListItem* listed = room->users().FindUser(user);
                return listed && listed->MicMode == 2;
            });
        },
        30000);
    const int64_t before = residentBytes();
    for (const int32_t user : holders)
        room->connection().actions().ConnectPrivateMic(user);
    const auto shown = [&] {
        return std::all_of(holders.begin(), holders.end(), [&](int32_t user) {
            const auto* frame = room->findChild<TframeAVShow*>(QStringLiteral("f%1").arg(user));
            return frame && frame->gaugeSpectrum->isVisible();
        });
    };
    if (!onMics || !TestSupport::waitUntil(shown, 30000)) {
        state.SkipWithError("the ten private microphones were not shown");
        return;
    }
    const int ms = BenchSmoke() ? 300 : 5000;
    for (auto _ : state)
        state.counters["core_percent"] = CoreShareOver(ms);
    state.counters["mb_per_frame"] =
        static_cast<double>(residentBytes() - before) / holders.size() / (1024.0 * 1024.0);
    for (auto& peer : peers) {
        peer->terminate();
        peer->waitForFinished(5000);
    }
}
BENCHMARK(BM_TenPrivateFrames)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir installation;
    qputenv("TIVANO_APP_DIR", installation.path().toUtf8());
    qputenv("TIVANO_DIST_DIR", TIVANO_DIST_DIR);
    qputenv("TIVANO_SERVER", TIVANO_SERVER);
    PrepareForWebPanes();
    QApplication application(argc, argv);
    FinishPreparingForWebPanes(); // the programs it starts get the environment as given
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (!TestSupport::installDist())
        return 1;
    return RunBenchmarks(argc, argv);
}
