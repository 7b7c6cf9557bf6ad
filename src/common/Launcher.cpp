#include "Launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace {

class DesktopLauncher final : public Launcher
{
public:
    void openUrl(const QString& target) override
    {
        QDesktopServices::openUrl(QUrl::fromUserInput(target));
    }
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) override
    {
        return QProcess::startDetached(program, arguments, workingDirectory);
    }
};

Launcher* installed = nullptr;

} // namespace

Launcher& Launcher::instance()
{
    static DesktopLauncher desktop;
    return installed ? *installed : desktop;
}

void Launcher::install(Launcher* launcher)
{
    installed = launcher;
}

void OpenUrl(const QString& target)
{
    Launcher::instance().openUrl(target);
}
