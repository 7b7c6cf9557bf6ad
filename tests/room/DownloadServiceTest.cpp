// The engine library's update download service against a real server's
// update folder: the messages a window gets and what lands on disk, for a
// right hash and for every kind of failure; requests that name no safe
// file; a window gone before its messages; the service released while a
// task runs.

#include "EngineClient.h"
#include "IClientEngine.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

// One message as the window received it: the message number and its value, kept in arrival order
// in UpdateWindow::messages.
struct Message
{
    uint32_t number;
    int64_t value;
};

// A window that records the service's messages.
class UpdateWindow : public QWidget
{
public:
    // winId() forces a native window to exist at construction, so id() has a real handle to put in
    // a request before any download starts.
    UpdateWindow() { winId(); }
    uint32_t id() const { return static_cast<uint32_t>(winId()); }
    // True once any Progress message has arrived; the tests wait for it so a cut, stop or release
    // lands while the body is still flowing.
    bool receiving() const
    {
        return std::any_of(messages.begin(), messages.end(),
                           [](const Message& m) { return m.number == DownloadMessage::Progress; });
    }
    // Finished and Result are the two messages the tests treat as the end of a task; either one
    // counts.
    bool ended() const
    {
        return std::any_of(messages.begin(), messages.end(), [](const Message& m) {
            return m.number == DownloadMessage::Finished || m.number == DownloadMessage::Result;
        });
    }
    QList<Message> messages;

protected:
    // Only window-message events are recorded, appended in delivery order; everything else goes to
    // QWidget. Messages are recorded only while the event loop runs, as it does inside waitUntil
    // and qWait.
    bool event(QEvent* event) override
    {
        if (event->type() != TWindowMessageEvent::EventType)
            return QWidget::event(event);
        const auto* message = static_cast<TWindowMessageEvent*>(event);
        messages.append({message->Message, message->Value});
        return true;
    }
};

// SetUp fills an updates folder, starts a server on it and creates the service. Tests that release
// the service themselves set it to null, so TearDown does not release it a second time.
class DownloadService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 300 KiB of random bytes. At the 64 KiB/s of servePaced a transfer takes about 4.7 s,
        // which leaves time to act midway.
        program = QByteArray(300 * 1024, Qt::Uninitialized);
        for (char& byte : program)
            byte = static_cast<char>(QRandomGenerator::global()->generate());
        // Hex SHA-256 of the program: 64 characters, served in a "hash, two spaces, name" line.
        const QByteArray hash =
            QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex();
        // update.exe has a matching hash. wrong.exe has a well-formed but wrong one, nohash.exe
        // has no hash file, bad.exe's hash file cannot be parsed, and gone.exe has only its hash
        // file.
        serve("update.exe", program);
        serve("update.exe.sha256", hash + "  update.exe\n");
        serve("wrong.exe", program);
        serve("wrong.exe.sha256", QByteArray(64, 'a') + "  wrong.exe\n");
        serve("nohash.exe", program);
        serve("bad.exe", program);
        serve("bad.exe.sha256", "not a hash\n");
        serve("gone.exe.sha256", hash + "  gone.exe\n"); // the program itself is missing
        ASSERT_TRUE(server.start(false, {"--update-dir", updates.path()}));
        // The factory is looked up by name in the engine library and fills the pointer it is
        // given.
        const auto create = reinterpret_cast<CreateDownLoadServiceFunction>(
            EngineClient::exported("CreateDownLoadService"));
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(&service), ComResult::Ok);
        ASSERT_NE(service, nullptr);
    }
    void TearDown() override
    {
        if (service)
            service->Release();
    }
    // The same folder again, sent at rateKiB so a transfer can be caught midway.
    void servePaced(int rateKiB)
    {
        // The rate is a start argument, so the server is stopped and started again on the same
        // folder.
        server.stop();
        ASSERT_TRUE(server.start(
            true, {"--update-dir", updates.path(), "--update-rate", QString::number(rateKiB)}));
    }
    // Writes a known earlier file at the target, so a failed task can be shown to have left it
    // unchanged.
    void keepOldProgram(const QString& name)
    {
        QFile old(QDir(target.path()).filePath(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the program before");
    }
    void serve(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(updates.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    TDownloadRequest request(const UpdateWindow& window, const QString& file) const
    {
        TDownloadRequest r{};
        r.Window = window.id();
        FillDownloadField(r.FileName, file.toLocal8Bit());
        FillDownloadField(r.Directory, target.path().toLocal8Bit());
        FillDownloadField(r.Address, (server.webBase() + "/update/").toLocal8Bit());
        return r;
    }
    // Empty when the file is missing or unreadable, so a comparison with expected contents then
    // fails.
    QByteArray onDisk(const QString& name) const
    {
        QFile file(QDir(target.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Any *.part file, hidden ones included, means a partial download was left in the target
    // folder.
    bool partLeft() const
    {
        return !QDir(target.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty();
    }

    QTemporaryDir updates;
    QTemporaryDir target;
    QByteArray program;
    ServerProcess server;
    IDownLoadService* service = nullptr;
};

TEST_F(DownloadService, ARightHashPutsTheProgramInPlace)
{
    UpdateWindow window;
    EXPECT_GE(service->StartDownload(request(window, "update.exe")), 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.ended(); }, 20000));
    // At least Size, one Progress and Finished.
    ASSERT_GE(window.messages.size(), 3);
    EXPECT_EQ(window.messages.front().number, DownloadMessage::Size);
    EXPECT_EQ(window.messages.front().value, program.size());
    EXPECT_EQ(window.messages.back().number, DownloadMessage::Finished);
    // The message just before Finished.
    const Message last = window.messages[window.messages.size() - 2];
    EXPECT_EQ(last.number, DownloadMessage::Progress);
    EXPECT_EQ(last.value, program.size()) << "the last progress is the whole size";
    int64_t before = 0;
    // Every message between the first and the last: with 5 messages, indexes 1 to 3, all of which
    // must be Progress with non-decreasing values.
    for (const Message& m : window.messages.mid(1, window.messages.size() - 2)) {
        EXPECT_EQ(m.number, DownloadMessage::Progress);
        EXPECT_GE(m.value, before) << "rising";
        before = m.value;
    }
    EXPECT_TRUE(onDisk("update.exe") == program);
    // The mask keeps Qt's owner, group and other bits and drops the 0x0700 "user" bits, which
    // describe the test process's own access rather than the file's mode bits.
    EXPECT_EQ(QFileInfo(QDir(target.path()).filePath("update.exe")).permissions() & 0x7077,
              QFile::ExeOwner | QFile::WriteOwner | QFile::ReadOwner | QFile::ReadGroup |
                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)
        << "0755";
    EXPECT_FALSE(partLeft());
}

TEST_F(DownloadService, AnyFailureIsResultZeroAndKeepsTheOldProgram)
{
    // A wrong hash, no hash file, an unparsable hash, a missing program, neither file, and a name
    // with an encoded slash. Each one must end in Result 0 with the older file intact.
    for (const char* name :
         {"wrong.exe", "nohash.exe", "bad.exe", "gone.exe", "missing.exe", "up%2Fdate.exe"}) {
        const QString file = QString::fromLatin1(name);
        keepOldProgram(file);
        UpdateWindow window;
        EXPECT_GE(service->StartDownload(request(window, file)), 1);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return window.ended(); }, 20000)) << name;
        ASSERT_FALSE(window.messages.isEmpty());
        EXPECT_EQ(window.messages.back().number, DownloadMessage::Result) << name;
        EXPECT_EQ(window.messages.back().value, 0) << name;
        for (const Message& m : window.messages)
            EXPECT_NE(m.number, DownloadMessage::Finished) << name;
        EXPECT_EQ(onDisk(file), "the program before") << name;
        EXPECT_FALSE(partLeft()) << name;
    }
}

TEST_F(DownloadService, AServerStoppedOrSilentMidBodyFails)
{
    // Two ways for the body to stop midway: the server goes away, or it stays connected and sends
    // nothing more.
    const std::function<void()> cuts[] = {
        [&] { server.stop(); },
        [&] { server.freeze(); }, // nothing more arrives: the silence limit ends it
    };
    for (const auto& cut : cuts) {
        // Restarted on every round, since the first cut stops the server.
        servePaced(64);
        keepOldProgram("update.exe");
        UpdateWindow window;
        EXPECT_GE(service->StartDownload(request(window, "update.exe")), 1);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return window.receiving(); }, 20000));
        cut();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return window.ended(); }, 20000));
        // Thawed after every cut, so the next round's restart and TearDown do not find the server
        // frozen.
        server.thaw();
        EXPECT_EQ(window.messages.back().number, DownloadMessage::Result);
        EXPECT_EQ(window.messages.back().value, 0);
        for (const Message& m : window.messages)
            EXPECT_NE(m.number, DownloadMessage::Finished);
        EXPECT_EQ(onDisk("update.exe"), "the program before");
        EXPECT_FALSE(partLeft());
    }
}

TEST_F(DownloadService, StopAndReleaseMidTransferEndTheTaskSilently)
{
    servePaced(64);
    keepOldProgram("update.exe");
    // The order matters: after the release the service is null and cannot be used again, so
    // release must be the last round.
    for (const bool release : {false, true}) {
        UpdateWindow window;
        const int32_t task = service->StartDownload(request(window, "update.exe"));
        ASSERT_GE(task, 1);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return window.receiving(); }, 20000));
        if (release) {
            service->Release(); // the last reference: stops and joins every task
            service = nullptr;
        } else {
            service->StopDownload(task);
        }
        EXPECT_FALSE(partLeft()) << "the partial file goes before the call returns";
        // Counts messages, then runs the event loop for 300 ms; any message sent after the call
        // would raise the count.
        const auto before = window.messages.size();
        QTest::qWait(300);
        EXPECT_EQ(window.messages.size(), before) << "nothing after the call";
        EXPECT_FALSE(window.ended());
        EXPECT_EQ(onDisk("update.exe"), "the program before");
    }
}

TEST_F(DownloadService, ABadRequestFailsWithoutTouchingTheNetwork)
{
    // The address of a listener that notes any connection.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QString address =
        QStringLiteral("http://127.0.0.1:%1/update/").arg(listener.serverPort());
    std::vector<TDownloadRequest> requests;
    UpdateWindow window;
    // A parent escape, subfolders with either slash, empty, "..", ".", and a name containing "..".
    for (const char* name :
         {"../escaped.exe", "sub/update.exe", "sub\\update.exe", "", "..", ".", "a..exe"})
        requests.push_back(request(window, QString::fromLatin1(name)));
    requests.push_back(request(window, "update.exe"));
    // Fills the whole field with 'a', so the name has no terminating zero.
    std::memset(requests.back().FileName, 'a', sizeof requests.back().FileName); // no zero
    requests.push_back(request(window, "update.exe"));
    // Replaces the absolute target path that request() put there.
    FillDownloadField(requests.back().Directory, "relative/folder");
    // Every request, including the two built from update.exe, points at the silent listener.
    for (TDownloadRequest& r : requests)
        FillDownloadField(r.Address, address.toLocal8Bit());
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(service->StartDownload(requests[i]), 0) << "request " << i;
    // One message per rejected request is expected, and no more.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return window.messages.size() == static_cast<qsizetype>(requests.size()); }, 5000));
    for (const Message& m : window.messages) {
        EXPECT_EQ(m.number, DownloadMessage::Result);
        EXPECT_EQ(m.value, 0);
    }
    QTest::qWait(200);
    EXPECT_FALSE(listener.hasPendingConnections());
    // The parent of the target is where "../escaped.exe" would have landed.
    EXPECT_FALSE(QFile::exists(QFileInfo(target.path()).dir().filePath("escaped.exe")));
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DownloadService, AWindowGoneAndAServiceReleasedMidwayAreQuiet)
{
    {
        UpdateWindow window;
        EXPECT_GE(service->StartDownload(request(window, "update.exe")), 1);
    } // its messages find no window
    ASSERT_TRUE(TestSupport::waitUntil([&] { return onDisk("update.exe") == program; }, 20000));

    QFile::remove(QDir(target.path()).filePath("update.exe"));
    UpdateWindow window;
    // Started and then released at once, possibly before any message or byte.
    EXPECT_GE(service->StartDownload(request(window, "update.exe")), 1);
    service->StopDownload(12345); // unknown: ignored
    service->Release();           // stops and joins every task
    service = nullptr;
    QTest::qWait(300);
    EXPECT_FALSE(window.ended()) << "nothing after the release";
    EXPECT_FALSE(partLeft());
}

// No fixture here, so the factory runs without a service or a server.
TEST(RoomEngineLibrary, TheDownloadServiceFactoryNeedsItsPointer)
{
    const auto create = reinterpret_cast<CreateDownLoadServiceFunction>(
        EngineClient::exported("CreateDownLoadService"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create(nullptr), ComResult::Pointer);
}

} // namespace
