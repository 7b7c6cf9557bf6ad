#include "TMaskOffSet.h"

#include "IniFile.h"

#include <QMenu>

namespace {

struct Mask
{
    const char* key;
    const char* caption;
};

const Mask Masks[TMaskOffSet::Count] = {
    {"PublicChat", "屏蔽公聊信息"},
    {"PrivateChat", "屏蔽私聊信息"},
    {"UserEL", "屏蔽用户进出信息"},
    {"Gift", "屏蔽礼物信息"},
    {"GiftTipInLaba", "屏蔽礼物在小喇叭提示"},
    {"GiftTipInPrivate", "屏蔽接收礼物在私聊框提示"},
    {"PropSound", "屏蔽道具声音"},
    {"PropShake", "屏蔽道具振动"},
    {"LuxuryGiftInPrivate", "屏蔽大型道具私聊框提示"},
    {"LuckWinning", "屏蔽幸运礼物中奖提示"},
    {"LuxuryGiftFlash", "屏蔽大型道具的flash显示"},
    {"GiftFlash", "屏蔽普通道具flash显示"},
};

const QString Section = QStringLiteral("MaskOff");

} // namespace

TMaskOffSet& TMaskOffSet::instance()
{
    static TMaskOffSet masks;
    return masks;
}

QString TMaskOffSet::key(int index)
{
    return QString::fromLatin1(Masks[index].key);
}

QString TMaskOffSet::caption(int index)
{
    return QString::fromUtf8(Masks[index].caption);
}

void TMaskOffSet::Load()
{
    const IniFile ini(m_path);
    for (int i = 0; i < Count; ++i)
        m_flags[i] = ini.readBool(Section, key(i), false);
    Save();
}

void TMaskOffSet::Save() const
{
    if (m_path.isEmpty())
        return;
    QList<QPair<QString, QString>> values;
    for (int i = 0; i < Count; ++i)
        values.append({key(i), m_flags[i] ? QStringLiteral("1") : QStringLiteral("0")});
    IniFile(m_path).writeValues(Section, values);
}

bool TMaskOffSet::IsMasked(int index) const
{
    return index >= 0 && index < Count && m_flags[index];
}

void TMaskOffSet::SetMasked(int index, bool value)
{
    if (index >= 0 && index < Count)
        m_flags[index] = value;
}

void TMaskOffSet::FillMenu(QMenu* menu)
{
    m_menu = menu;
    menu->clear();
    for (int i = 0; i < Count; ++i) {
        QAction* item = menu->addAction(caption(i));
        item->setCheckable(true);
        item->setChecked(m_flags[i]);
        QObject::connect(item, &QAction::triggered, [this, i](bool checked) {
            m_flags[i] = checked;
            Save();
        });
    }
}
