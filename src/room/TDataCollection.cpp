/*
 * For each item added, builds lowered search forms of its text through a cache keyed by that text.
 * Each search walks the items and reports every match by key. The owner's OnFillItems refills the
 * list; Refresh and typing into the focused edit box both clear, refill and search.
 */
#include "TDataCollection.h"

#include "Pinyin.h"

#include <QLineEdit>

// The edit box is the parent, so the collection is destroyed with it.
TDataCollection::TDataCollection(QLineEdit* edit) : QObject(edit), m_edit(edit)
{
    connect(edit, &QLineEdit::textChanged, this, &TDataCollection::textChanged);
}

void TDataCollection::AddItem(const QString& key, const QString& text, const QString& extra)
{
    // Conversions are cached per text: a text added again, in this fill or a later one, reuses the
    // first Searchable.
    auto known = m_known.find(text);
    if (known == m_known.end()) {
        Searchable searchable;
        searchable.initials = PinyinInitialsOf(text);
        searchable.full = FullPinyinOf(text);
        searchable.lowerText = text.toLower();
        searchable.lowerInitials = searchable.initials.toLower();
        searchable.lowerFull = searchable.full.toLower();
        known = m_known.emplace(text, std::move(searchable)).first;
    }
    const Searchable& searchable = known->second;
    m_items.append({key, text, searchable.initials, searchable.full, extra});
    // The pointer into m_known holds because unordered_map nodes do not move on insertion. Index i
    // in m_searchable and m_lowerExtra belongs to m_items[i].
    m_searchable.append(&searchable);
    m_lowerExtra.append(extra.toLower());
}

void TDataCollection::Clear()
{
    // The cache stays; only the current items go.
    m_items.clear();
    m_searchable.clear();
    m_lowerExtra.clear();
}

void TDataCollection::Refresh()
{
    if (!OnFillItems)
        return;
    Clear();
    OnFillItems(*this);
    Search();
}

void TDataCollection::Search()
{
    const QString text = m_edit->text();
    // An empty box reports 1 and no items, so the owner shows everything.
    if (text.isEmpty()) {
        emit OnSearchState(1);
        return;
    }
    emit OnSearchState(0);
    const QString wanted = text.toLower();
    bool found = false;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Searchable& searchable = *m_searchable[i];
        if (searchable.lowerText.contains(wanted) || searchable.lowerInitials.contains(wanted) ||
            searchable.lowerFull.contains(wanted) || m_lowerExtra[i].contains(wanted)) {
            found = true;
            emit OnItemFound(m_items[i].ItemKey);
        }
    }
    if (!found)
        emit OnSearchState(0);
}

void TDataCollection::textChanged()
{
    // The flag stops a nested call when OnChange or the fill changes the text again.
    if (m_handlingChange || !OnFillItems)
        return;
    m_handlingChange = true;
    emit OnChange();
    // Text set while the box has no focus only raises OnChange; no refill or search follows.
    if (m_edit->hasFocus()) {
        Clear();
        OnFillItems(*this);
        Search();
    }
    m_handlingChange = false;
}
