#pragma once

// The pictures chat pages show are picture files of the installation only:
// an absolute path under the application directory (backslashes may arrive
// as %5C), found without regard to letter case. Nothing is fetched from the
// network and no other file is read. An address is resolved until its file
// is found; later lines naming it cost no file-system look-up.

#include <QString>
#include <QUrl>
#include <QVariant>

// The file the address names; empty when it is not a local picture or missing.
QString LocalPictureFile(const QUrl& name);
// The picture as a QImage; an empty value when there is none.
QVariant LoadLocalPicture(const QUrl& name);
