#pragma once

#include <QString>

// Writes the text and a line end to standard output, but only while a file
// named "Debug.txt" exists in the current directory.
void WriteDebugLine(const QString& text);
