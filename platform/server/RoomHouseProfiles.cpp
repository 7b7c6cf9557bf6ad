// The own profile saved from a room: checked in order (the current
// password, the nickname, the new password's digest, the face), stored at
// once, and shown to everybody who sees the user in any room.

#include "Digest.h"
#include "Gbk.h"
#include "NicknameRules.h"
#include "PasswordVerifier.h"
#include "RoomHouse.h"

using namespace RoomProtocol;

namespace {

const QString WrongPassword = QStringLiteral("密码验证失败，个人资料没有修改。");
const QString UnusableNickname = QStringLiteral("昵称中含有无法使用的字符！");
const QString BadNewPassword = QStringLiteral("新密码无效，个人资料没有修改。");
const QString BadFace = QStringLiteral("头像无效，个人资料没有修改。");
const QString NotStored = QStringLiteral("个人资料暂时无法保存，请稍后再试。");
const QString Saved = QStringLiteral("个人资料修改成功。");

// 32 lower-case hexadecimal digits, and not the digest of an empty password.
bool usableDigest(const QByteArray& digest)
{
    static const QByteArray empty = Md5Hex(QByteArray()).toLatin1();
    if (digest.size() != 32 || digest == empty)
        return false;
    // Upper-case digits fail this test, so a digest differing only in case is refused.
    return std::all_of(digest.begin(), digest.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

void RoomHouse::setProfileRules(int hashIterations, int faceCount)
{
    // hashIterations is used for new verifiers; faceCount is the exclusive bound of face indices,
    // so with 10 faces only 0 to 9 pass.
    m_hashIterations = hashIterations;
    m_faceCount = faceCount;
}

void RoomHouse::saveProfile(Session& sender, const ProfileRequest& request)
{
    const int32_t number = sender.account.number;
    // The current password is checked against the verifier stored in the database, not the
    // session's copy.
    const std::optional<Account> account = m_database.account(number);
    if (!account ||
        !PasswordVerifier::check(account->verifier, QString::fromLatin1(bytesOf(request.digest()))))
        return notice(sender.connection, WrongPassword);

    // Bytes that are no GBK text would come back as other characters.
    const QByteArray nickBytes = bytesOf(request.nick());
    const QString decoded = Gbk::decode(nickBytes);
    // The bytes match only if decoding lost nothing; trimming comes after this test, so
    // surrounding spaces are removed, not refused.
    if (Gbk::encode(decoded) != nickBytes)
        return notice(sender.connection, UnusableNickname);
    const QString nickName = decoded.trimmed();
    // NicknameProblem returns the notice to send, empty when the name is accepted.
    if (const QString problem = NicknameProblem(nickName); !problem.isEmpty())
        return notice(sender.connection, problem);

    const QByteArray newDigest = bytesOf(request.new_digest());
    // An empty new digest keeps the password: the verifier stays empty, and applyProfile then
    // leaves the sessions' verifiers alone.
    if (!newDigest.isEmpty() && !usableDigest(newDigest))
        return notice(sender.connection, BadNewPassword);
    if (request.face() < 0 || request.face() >= m_faceCount)
        return notice(sender.connection, BadFace);

    const QString verifier =
        newDigest.isEmpty()
            ? QString()
            : PasswordVerifier::make(QString::fromLatin1(newDigest), m_hashIterations);
    // Cast only after the range check against m_faceCount.
    const auto face = static_cast<int16_t>(request.face());
    // Nothing reaches the sessions unless the database stored it.
    if (!m_database.saveProfile(number, nickName, face, verifier))
        return notice(sender.connection, NotStored);

    applyProfile(number, nickName, face, verifier);
    publish(PlatformEvents::Profile{number});
    notice(sender.connection, Saved);
}

void RoomHouse::applyProfile(int32_t account, const QString& nickName, int16_t face,
                             const QString& verifier)
{
    Envelope changed;
    changed.mutable_user_changed()->set_id(account);
    changed.mutable_user_changed()->set_nick(Gbk::encode(nickName).toStdString());
    changed.mutable_user_changed()->set_face(face);
    // One account may have sessions in several rooms; each is updated, and its viewers are sent
    // the same message, built once.
    for (auto& [connection, session] : m_sessions) {
        if (session.account.number != account)
            continue;
        session.account.nickName = nickName;
        session.account.faceIndex = face;
        if (!verifier.isEmpty())
            session.account.verifier = verifier;
        sendToViewers(session, changed);
    }
}
