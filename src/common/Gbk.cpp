#include "Gbk.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {

// One converter per thread and direction: iconv_t keeps shift state and is
// not safe to share.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("GBK converter unavailable");
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as possible; returns false when stopped at an
    // unconvertible or incomplete sequence (in and inLeft point at it).
    bool convert(char*& in, size_t& inLeft, QByteArray& out)
    {
        char buffer[512];
        while (inLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, &in, &inLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<qsizetype>(dst - buffer));
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t m_cd;
};

} // namespace

namespace Gbk {

QByteArray encode(const QString& text)
{
    thread_local Converter converter("GBK", "UTF-8");
    QByteArray utf8 = text.toUtf8();
    char* in = utf8.data();
    size_t inLeft = static_cast<size_t>(utf8.size());
    QByteArray out;
    out.reserve(utf8.size());
    while (!converter.convert(in, inLeft, out)) {
        // Skip one whole UTF-8 sequence and stand in '?' for it.
        out.append('?');
        size_t step = 1;
        while (step < inLeft && (static_cast<unsigned char>(in[step]) & 0xC0) == 0x80)
            ++step;
        in += step;
        inLeft -= step;
    }
    return out;
}

QString decode(QByteArrayView bytes)
{
    thread_local Converter converter("UTF-8", "GBK");
    QByteArray copy(bytes.data(), bytes.size());
    char* in = copy.data();
    size_t inLeft = static_cast<size_t>(copy.size());
    QByteArray out;
    out.reserve(copy.size() * 3 / 2);
    while (!converter.convert(in, inLeft, out)) {
        out.append("\xEF\xBF\xBD");
        ++in;
        --inLeft;
    }
    return QString::fromUtf8(out);
}

QByteArray cut(QByteArrayView bytes, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    if (bytes.size() <= maxBytes)
        return QByteArray(bytes.data(), bytes.size());
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype step = isLeadByte(static_cast<unsigned char>(bytes[pos])) ? 2 : 1;
        if (pos + step > maxBytes)
            break;
        pos += step;
    }
    return QByteArray(bytes.data(), pos);
}

QString cutToBytes(const QString& text, int maxBytes)
{
    const QByteArray bytes = encode(text);
    if (bytes.size() <= maxBytes)
        return text;
    return decode(cut(bytes, maxBytes));
}

int byteLength(const QString& text)
{
    return static_cast<int>(encode(text).size());
}

} // namespace Gbk
