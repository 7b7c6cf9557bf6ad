#pragma once

#include <QString>

// The program's own version, compiled in from the build ("4.0.0.8").
inline QString ProgramVersionText()
{
    return QStringLiteral(TIVANO_VERSION);
}
