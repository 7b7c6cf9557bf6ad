#pragma once

// A launcher that records what the program would open or start, and does
// neither; installed while it lives.

#include "Launcher.h"

#include <QStringList>

class RecordingLauncher : public Launcher
{
public:
    RecordingLauncher() { Launcher::install(this); }
    ~RecordingLauncher() override { Launcher::install(nullptr); }
    RecordingLauncher(const RecordingLauncher&) = delete;
    RecordingLauncher& operator=(const RecordingLauncher&) = delete;

    void openUrl(const QString& target) override { opened << target; }
    bool startProgram(const QString& program, const QStringList&,
                      const QString& workingDirectory) override
    {
        started << program;
        startedIn << workingDirectory;
        return startSucceeds;
    }
    QStringList opened;
    QStringList started;
    QStringList startedIn;     // the working directory of each
    bool startSucceeds = true; // what starting a program answers
};
