#include "NetTypeSetting.h"

#include <QSettings>

namespace {
const QString Key = QStringLiteral("NetType");
} // namespace

int ReadNetType()
{
    QSettings store(QSettings::UserScope, QStringLiteral("ZedaRavu"));
    if (store.contains(Key))
        return store.value(Key).toInt();
    store.setValue(Key, 0);
    return 0;
}

void WriteNetType(int value)
{
    QSettings store(QSettings::UserScope, QStringLiteral("ZedaRavu"));
    store.setValue(Key, value);
}
