#pragma once

// The application directory (the folder that holds the program) and the one
// path helper that forms every data path under it. Relative paths may use '\'
// or '/' and are matched without regard to letter case, as the data files of
// an installation name their folders inconsistently ("emotions\", "Emotions\").

#include <QString>

namespace AppPaths {

// The application directory with a trailing '/'. Tests point the program at
// their own copy of the installation with the environment variable
// TIVANO_APP_DIR, read once.
QString appDir();

// Resolves relative under base: each component that exists in another letter
// case takes the name found on disk; missing components are kept as given.
QString resolve(const QString& base, const QString& relative);

// resolve(appDir(), relative).
QString appPath(const QString& relative);

} // namespace AppPaths
