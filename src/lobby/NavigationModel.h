#pragma once

// The hall areas of the navigation list: the data the navigation service
// sends as a call of "response" with one JSON object, and the merge of each
// new answer into the entries shown.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

struct NavigationEntry
{
    int32_t itemId = 0;
    QString name; // at most 50 GBK bytes
    int32_t kind = 0;
    int32_t image = 0; // the list shows picture image - 1
    int32_t count = 0; // negative: no count shown
    QString address;   // at most 200 GBK bytes

    QString caption() const;
    friend bool operator==(const NavigationEntry&, const NavigationEntry&) = default;
};

struct NavigationData
{
    QString total;
    QList<NavigationEntry> entries;
};

// The argument of "response(...)"; entries whose numbers are not decimal are
// skipped. nullopt when the body is not such a call.
std::optional<NavigationData> ParseNavigation(const QByteArray& body);

class NavigationModel
{
public:
    // New entries are appended, those shown are updated, those missing removed.
    void merge(const QList<NavigationEntry>& received);
    const QList<NavigationEntry>& entries() const { return m_entries; }

private:
    QList<NavigationEntry> m_entries;
};
