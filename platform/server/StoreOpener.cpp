/*
 * Chooses the engine from the setting: whatever PostgresStore::isAddress accepts opens a
 * PostgresStore, anything else an SqliteStore file; a store that fails to open is dropped, nullptr
 * returned, and open reports through error.
 */
#include "StoreOpener.h"

#include "PostgresStore.h"
#include "SqliteStore.h"

#include <QUrl>

std::unique_ptr<Store> OpenStore(const QString& database, QString* error)
{
    if (PostgresStore::isAddress(database)) {
        auto store = std::make_unique<PostgresStore>();
        return store->open(database, error) ? std::move(store) : nullptr;
    }
    auto store = std::make_unique<SqliteStore>();
    return store->open(database, error) ? std::move(store) : nullptr;
}

QString StoreShownName(const QString& database)
{
    // Plain paths are shown unchanged; only addresses are rewritten.
    if (!PostgresStore::isAddress(database))
        return database;
    // A password may also come as a parameter: none of them are shown.
    return QUrl(database).toString(QUrl::RemovePassword | QUrl::RemoveQuery);
}
