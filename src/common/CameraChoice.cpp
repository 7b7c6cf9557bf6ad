#include "CameraChoice.h"

#include "IniFile.h"

#include <QSettings>

namespace CameraChoice {

namespace {
const QString Key = QStringLiteral("VideoDrvIndex");
const QString Section = QStringLiteral("AVSet");
} // namespace

int Named(const QString& stored, int cameraCount)
{
    bool number = false;
    const int position = stored.trimmed().toInt(&number);
    return number && position >= 0 && position < cameraCount ? position : Disabled;
}

int FromFile(const QString& path, int cameraCount)
{
    const IniFile file(path);
    if (file.unreadable())
        return Disabled;
    return Named(file.readString(Section, Key, QStringLiteral("0")), cameraCount);
}

int FromSettings(int cameraCount)
{
    const QSettings store(QSettings::UserScope, QStringLiteral("ZedaRavu"));
    return Named(store.value(Key, 0).toString(), cameraCount);
}

void Store(int choice, const QString& path)
{
    IniFile(path).writeInteger(Section, Key, choice);
    QSettings(QSettings::UserScope, QStringLiteral("ZedaRavu")).setValue(Key, choice);
}

} // namespace CameraChoice
