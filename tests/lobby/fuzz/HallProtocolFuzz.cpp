// Fuzz target for the hall and bank decoders: any input decodes without a
// fault, and what a decoder reads survives encoding and decoding again.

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)messageCode(input);

    const HelloMessage hello = decodeHello(input);
    check(decodeHello(encode(hello)).accountNumber == hello.accountNumber);

    const VersionNoticeMessage notice = decodeVersionNotice(input);
    check(decodeVersionNotice(encode(notice)).requiredVersion == notice.requiredVersion);

    const LoginRequestMessage request = decodeLoginRequest(input);
    const LoginRequestMessage request2 = decodeLoginRequest(encode(request));
    check(request2.passwordDigest == request.passwordDigest && request2.nameLogin == request.nameLogin);

    const LoginReplyMessage reply = decodeLoginReply(input);
    const QByteArray replyBytes = encode(reply);
    check(replyBytes.size() == Size::LoginReply);
    check(decodeLoginReply(replyBytes).nickName == reply.nickName);

    const BankRequestMessage bank = decodeBankRequest(input);
    check(decodeBankRequest(encode(bank)).amount == bank.amount);

    const BankReplyMessage bankReply = decodeBankReply(input);
    check(decodeBankReply(encode(bankReply)).bank == bankReply.bank);
    return 0;
}
