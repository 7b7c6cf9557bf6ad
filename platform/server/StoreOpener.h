#pragma once

// Opens the store a --db setting names: a "postgresql://" address for a
// PostgreSQL database that several processes share, anything else for an
// SQLite file of this process's own.

#include "Store.h"

#include <memory>

std::unique_ptr<Store> OpenStore(const QString& database, QString* error);

// The setting as a log may show it: an address without its password.
QString StoreShownName(const QString& database);
