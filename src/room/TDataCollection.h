#pragma once

// An incremental search over a set of items bound to one edit box: the
// typed text (lower-cased) is looked for in each item's text, in the
// initials and the full Pinyin of that text, and in an extra text. The
// owner refills the items for every search (OnFillItems); the search works
// only while that is set.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <unordered_map>
#include <utility>

class QLineEdit;

class TDataCollection : public QObject
{
    Q_OBJECT

public:
    struct Item
    {
        QString ItemKey;
        QString SearchText;
        QString PinyinInitials;
        QString FullPinyin;
        QString ExtraText;
    };

    explicit TDataCollection(QLineEdit* edit);

    void AddItem(const QString& key, const QString& text, const QString& extra);
    void Clear();
    const QList<Item>& items() const { return m_items; }
    // Clears the items, has the owner fill them, then searches.
    void Refresh();
    void Search();

    std::function<void(TDataCollection&)> OnFillItems;

signals:
    void OnItemFound(const QString& key);
    // 1: the search text became empty (show everything); 0: a search
    // begins, or found nothing.
    void OnSearchState(int state);
    void OnChange();

private:
    void textChanged();

    QLineEdit* m_edit;
    struct Searchable
    {
        QString initials;
        QString full;
        // Lower-cased, as the search compares them.
        QString lowerText;
        QString lowerInitials;
        QString lowerFull;
    };

    QList<Item> m_items;
    QList<const Searchable*> m_searchable; // beside m_items
    QList<QString> m_lowerExtra;
    // Texts seen before: refilling costs no conversion. Its entries stay
    // where they are as it grows, so the items can point at them.
    std::unordered_map<QString, Searchable> m_known;
    bool m_handlingChange = false;
};
