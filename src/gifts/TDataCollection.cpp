#include "TDataCollection.h"

#include "Pinyin.h"

#include <QLineEdit>

TDataCollection::TDataCollection(QLineEdit* edit) : QObject(edit), m_edit(edit)
{
    connect(edit, &QLineEdit::textChanged, this, &TDataCollection::textChanged);
}

void TDataCollection::AddItem(const QString& key, const QString& text, const QString& extra)
{
    auto known = m_pinyin.constFind(text);
    if (known == m_pinyin.cend())
        known = m_pinyin.insert(text, {PinyinInitialsOf(text), FullPinyinOf(text)});
    m_items.append({key, text, known->first, known->second, extra});
}

void TDataCollection::Refresh()
{
    if (!OnFillItems)
        return;
    m_items.clear();
    OnFillItems(*this);
    Search();
}

void TDataCollection::Search()
{
    const QString text = m_edit->text();
    if (text.isEmpty()) {
        emit OnSearchState(1);
        return;
    }
    emit OnSearchState(0);
    const QString wanted = text.toLower();
    bool found = false;
    for (const Item& item : std::as_const(m_items)) {
        const auto holds = [&wanted](const QString& field) {
            return field.contains(wanted, Qt::CaseInsensitive);
        };
        if (holds(item.SearchText) || holds(item.PinyinInitials) || holds(item.FullPinyin) ||
            holds(item.ExtraText)) {
            found = true;
            emit OnItemFound(item.ItemKey);
        }
    }
    if (!found)
        emit OnSearchState(0);
}

void TDataCollection::textChanged()
{
    if (m_handlingChange || !OnFillItems)
        return;
    m_handlingChange = true;
    emit OnChange();
    if (m_edit->hasFocus()) {
        m_items.clear();
        OnFillItems(*this);
        Search();
    }
    m_handlingChange = false;
}
