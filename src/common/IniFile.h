#pragma once

// INI access with the semantics of the classic profile functions: section and
// key names without regard to case, defaults for whatever is missing, and
// every write saved at once while the rest of the file (other sections,
// comments, order) stays as it was. Files are GBK; the interface is QString.

#include <QString>
#include <QStringList>

#include <memory>

class IniFile
{
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& path() const { return m_path; }
    // The file exists but could not be read (a missing file is simply empty).
    bool unreadable() const { return m_unreadable; }

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal with "0x" or "$"; anything else gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    // "0" is false, any other integer true; a missing or non-numeric value gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Each write saves the file; false when it could not be written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    // Several values of one section, saved once.
    bool writeValues(const QString& section, const QList<QPair<QString, QString>>& values);
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

private:
    bool save();

    struct Data;
    QString m_path;
    std::unique_ptr<Data> m_data;
    bool m_unreadable = false;
};
