#pragma once

#include <cstdint>
#include <vector>

namespace net {

// Identifies one connection of a Peer; 0 names none (or, for Send, all).
using ConnectionId = uint32_t;

// The first byte of every packet a Peer delivers: connection events are
// one-byte packets, application messages start with MessageUser.
namespace PacketId {
constexpr uint8_t ConnectionAccepted = 16; // an outgoing connection was accepted
constexpr uint8_t ConnectionFailed = 17;   // an outgoing connection attempt failed
constexpr uint8_t NewIncoming = 19;        // a peer connected to us
constexpr uint8_t DisconnectNotice = 21;   // the other side closed the connection
constexpr uint8_t ConnectionLost = 22;     // nothing heard for the timeout, or reset
constexpr uint8_t MessageUser = 133;       // application message
} // namespace PacketId

// One received packet. It owns its bytes and outlives the Peer that made it.
struct Packet
{
    ConnectionId connection = 0;
    uint32_t address = 0; // IPv4 of the other side, network byte order
    uint16_t port = 0;
    std::vector<uint8_t> data;
};

} // namespace net
