/*
 * Keeps one kind's reply list in a section of an ini file and fills menus from it. Load reads only
 * the section's numeric keys and orders replies by key number; Save erases the section and writes
 * keys "1", "2", … so any gaps in the numbering vanish. FillMenu captions each item with a
 * shortened, ampersand-escaped reply and stores the reply's index as the item's data.
 */
#include "TReply.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "TextUtils.h"

#include <QActionGroup>
#include <QMenu>

#include <algorithm>

namespace {

// The byte length that FillMenu shortens each caption to.
constexpr int MenuCaptionBytes = 24;

} // namespace

QString CaptionText(const QString& text)
{
    // "a&b" becomes "a&&b", which a menu shows as "a&b" with no underlined letter.
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

TReply::TReply(Kind kind, const QString& path)
    : m_kind(kind), m_path(path.isEmpty() ? AppPaths::appPath(QStringLiteral("Reply.dat")) : path)
{
    // Loading here means replies() matches the file as soon as the object exists.
    Load();
}

QString TReply::section() const
{
    return m_kind == ShortCut ? QStringLiteral("ShortCut") : QStringLiteral("Auto");
}

QString TReply::GetReply(int index) const
{
    return index >= 0 && index < m_replies.size() ? m_replies[index] : QString();
}

void TReply::Load()
{
    m_replies.clear();
    const IniFile ini(m_path);
    QList<QPair<int, QString>> numbered;
    // A key that is not an integer, such as "x", is skipped. Keys "10", "2" and "1" give the order
    // 1, 2, 10, because the sort goes by number, not by text.
    for (const QString& key : ini.keys(section())) {
        bool ok = false;
        const int number = key.toInt(&ok);
        if (ok)
            numbered.append({number, ini.readString(section(), key)});
    }
    // Stable, so keys with the same number, such as "1" and "01", keep the order the ini gives
    // them.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [number, reply] : numbered)
        m_replies << reply;
}

bool TReply::SetReplies(const QStringList& replies)
{
    m_replies = replies;
    return Save();
}

bool TReply::Save() const
{
    IniFile ini(m_path);
    // Erasing first stops old keys past the new length from surviving; shrinking five replies to
    // three would otherwise leave "4" and "5".
    ini.eraseSection(section());
    QList<QPair<QString, QString>> values;
    for (int i = 0; i < m_replies.size(); ++i)
        values.append({QString::number(i + 1), m_replies[i]});
    return ini.writeValues(section(), values);
}

void TReply::FillMenu(QMenu* menu, bool radio) const
{
    menu->clear();
    // clear() leaves the groups of earlier fillings behind.
    qDeleteAll(menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    QActionGroup* group = nullptr;
    if (radio) {
        group = new QActionGroup(menu);
        // The checked item can be unchecked again, so the group may have no choice.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    for (int i = 0; i < m_replies.size(); ++i) {
        QAction* item = menu->addAction(CaptionText(ShortenText(m_replies[i], MenuCaptionBytes)));
        item->setData(i);
        if (group) {
            item->setCheckable(true);
            group->addAction(item);
        }
    }
    menu->addSeparator();
    // Data -1 marks the edit item, apart from every reply index.
    menu->addAction(QStringLiteral("编辑回复..."))->setData(-1);
}
