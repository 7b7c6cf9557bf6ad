// Fuzz target for the hall and bank decoders: any input decodes without a
// fault, and a decoded message survives encoding and decoding again.

#include "HallProtocol.h"

#include <cstdint>
#include <cstdlib>

using namespace HallProtocol;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

// Decoding and encoding again is stable after one round: whatever the
// input, the second round gives the bytes of the first.
template <typename Decode> void stable(QByteArrayView input, Decode decode)
{
    const QByteArray once = encode(decode(input));
    check(encode(decode(once)) == once);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)messageCode(input);
    stable(input, decodeHello);
    stable(input, decodeVersionNotice);
    stable(input, decodeLoginRequest);
    stable(input, decodeLoginReply);
    stable(input, decodeBankRequest);
    stable(input, decodeBankReply);
    check(encode(decodeLoginReply(input)).size() == Size::LoginReply);
    return 0;
}
