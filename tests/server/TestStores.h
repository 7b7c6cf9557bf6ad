#pragma once

// Where the server's tests keep their store. The engine is the process's:
// PostgreSQL when TIVANO_TEST_STORE is "postgresql" (a private cluster
// started at the first use and stopped at exit, a database per location),
// an SQLite file otherwise. ctest runs the store's suites once per engine.

#include "Store.h"

#include <QString>

#include <memory>

namespace TestStores {

bool onPostgres();

// A location (file path or address) for name, emptied: nothing stored yet.
QString freshLocation(const QString& name);

// The current test's own fresh location.
QString freshLocationForTest();

// Opens the store at a location; fails the test (and returns nullptr) when it cannot.
std::unique_ptr<Store> open(const QString& location);

// Runs one statement on the store at a location, outside the store, as an
// operator (or a fault) would; false when it failed.
bool execute(const QString& location, const char* sql);
// The first column of the first row a query answers; -1 when none.
int64_t number(const QString& location, const char* sql);

} // namespace TestStores
