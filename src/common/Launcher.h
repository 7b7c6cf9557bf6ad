#pragma once

// Every side effect that leaves the program — opening an address in the
// user's browser, starting another program — goes through the one launcher,
// which tests replace with their own.

#include <QString>
#include <QStringList>

class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual void openUrl(const QString& target) = 0;
    // workingDirectory: where the program runs; empty: this program's current directory.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory) = 0;

    // The launcher in use; the desktop's unless a test installed another.
    static Launcher& instance();
    // Installs a replacement (not owned); nullptr restores the desktop's.
    static void install(Launcher* launcher);
};

// Opens the target (an address or a file) with the desktop; the result is not checked.
void OpenUrl(const QString& target);
