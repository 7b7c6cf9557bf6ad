#pragma once

// The pictures chat pages show are local files only: an absolute path
// (backslashes may arrive as %5C), found without regard to letter case.
// Nothing is fetched from the network. An address is resolved until its file
// is found; later lines naming it cost no file-system look-up.

#include <QString>
#include <QUrl>
#include <QVariant>

// The file the address names; empty when it is not a local picture or missing.
QString LocalPictureFile(const QUrl& name);
// The picture as a QImage; an empty value when there is none.
QVariant LoadLocalPicture(const QUrl& name);
