#include "IniFile.h"

#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Bytes pass through unconverted: the files are GBK and Gbk converts at the edge.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION // Debian's header keeps the template bodies behind this switch
#include <SimpleIni.h>

#include <string>

struct IniFile::Data
{
    // Case-insensitive names, bytes kept as they are, one value per key.
    CSimpleIniA ini{false, false, false};
};

namespace {

std::string bytes(const QString& text)
{
    const QByteArray gbk = Gbk::encode(text);
    return std::string(gbk.constData(), static_cast<size_t>(gbk.size()));
}

QString text(const char* value)
{
    return value ? Gbk::decode(QByteArrayView(value)) : QString();
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)), m_data(std::make_unique<Data>())
{
    m_data->ini.SetSpaces(false);
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray content = file.readAll();
        m_unreadable =
            file.error() != QFileDevice::NoError ||
            m_data->ini.LoadData(content.constData(), static_cast<size_t>(content.size())) < 0;
    } else {
        m_unreadable = QFileInfo::exists(m_path);
    }
}

IniFile::~IniFile() = default;

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const char* value = m_data->ini.GetValue(bytes(section).c_str(), bytes(key).c_str(), nullptr);
    return value ? text(value) : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    QString value = readString(section, key).trimmed();
    int base = 10;
    if (value.startsWith("0x", Qt::CaseInsensitive)) {
        value = value.mid(2);
        base = 16;
    } else if (value.startsWith('$')) {
        value = value.mid(1);
        base = 16;
    }
    bool ok = false;
    const int result = value.toInt(&ok, base);
    if (!ok && base == 16) {
        // Hexadecimal values above 0x7FFFFFFF keep their 32-bit pattern.
        const uint bits = value.toUInt(&ok, 16);
        return ok ? static_cast<int>(bits) : defaultValue;
    }
    return ok ? result : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const QString value = readString(section, key).trimmed();
    bool ok = false;
    const long long number = value.toLongLong(&ok);
    return ok ? number != 0 : defaultValue;
}

bool IniFile::sectionExists(const QString& section) const
{
    return m_data->ini.GetSection(bytes(section).c_str()) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return m_data->ini.GetValue(bytes(section).c_str(), bytes(key).c_str(), nullptr) != nullptr;
}

QStringList IniFile::sections() const
{
    CSimpleIniA::TNamesDepend names;
    m_data->ini.GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const auto& entry : names)
        result << text(entry.pItem);
    return result;
}

QStringList IniFile::keys(const QString& section) const
{
    CSimpleIniA::TNamesDepend names;
    m_data->ini.GetAllKeys(bytes(section).c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const auto& entry : names)
        result << text(entry.pItem);
    return result;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    m_data->ini.SetValue(bytes(section).c_str(), bytes(key).c_str(), bytes(value).c_str());
    return save();
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeValues(const QString& section, const QList<QPair<QString, QString>>& values)
{
    for (const auto& [key, value] : values)
        m_data->ini.SetValue(bytes(section).c_str(), bytes(key).c_str(), bytes(value).c_str());
    return save();
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    m_data->ini.Delete(bytes(section).c_str(), bytes(key).c_str(), true);
    return save();
}

bool IniFile::eraseSection(const QString& section)
{
    m_data->ini.Delete(bytes(section).c_str(), nullptr);
    return save();
}

bool IniFile::save()
{
    std::string content;
    if (m_data->ini.Save(content) < 0)
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Written whole to a temporary file and renamed: a failed write never
    // leaves half a settings file behind.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content.data(), static_cast<qint64>(content.size()));
    return file.commit();
}
