// Fuzz target for the room protocol and the room service: the input is a
// sequence of messages from a few connections (one byte of connection, two
// bytes of length, the message), handed to a room house over the demo
// data. Nothing may fault, and every answer must encode to a message that
// decodes again and fits a transport packet.

#include "DemoData.h"
#include "RoomHouse.h"
#include "SqliteStore.h"

#include <cstdint>
#include <cstdlib>

using namespace RoomProtocol;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

class CheckingOutbox final : public RoomOutbox
{
public:
    void send(ConnectionId, const Envelope& message) override
    {
        const QByteArray bytes = encodeMessage(message);
        check(bytes.size() + 1 < 10240);
        Envelope again;
        check(decodeMessage(bytes, &again));
    }
    void close(ConnectionId) override {}
};

// Ports numbered in turn, as the relay would hand them out.
class CountingPorts final : public MediaPorts
{
public:
    uint16_t openPort(MicKey, int32_t, bool, uint32_t) override { return ++m_next; }
    void revoke(uint16_t) override {}
    void revokeMic(MicKey) override {}

private:
    uint16_t m_next = 0;
};

Store& demoDatabase()
{
    static SqliteStore* database = [] {
        qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString&) {}); // quiet runs
        auto* db = new SqliteStore;
        check(db->open(QStringLiteral(":memory:")) && DemoData::seed(*db, 1));
        return db;
    }();
    return *database;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView whole(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Envelope envelope;
    (void)decodeMessage(whole, &envelope);

    CheckingOutbox outbox;
    RoomHouse house(demoDatabase(), outbox);
    house.LoadCatalogues(QStringLiteral(TIVANO_DEFAULT_INSTALL_DIR));
    CountingPorts ports;
    house.UseMediaPorts(&ports);
    for (ConnectionId connection = 1; connection <= 4; ++connection)
        house.connected(connection, 0x0100007F + (connection << 24)); // 127.0.0.1 + connection
    size_t at = 0;
    while (at + 3 <= size) {
        const ConnectionId connection = data[at] % 4 + 1;
        const size_t length = data[at + 1] | (size_t(data[at + 2]) << 8);
        at += 3;
        if (length > size - at)
            break;
        if (length == 0)
            house.disconnected(connection);
        else
            house.receive(connection,
                          whole.sliced(static_cast<qsizetype>(at), static_cast<qsizetype>(length)));
        at += length;
        house.tick();
    }
    return 0;
}
