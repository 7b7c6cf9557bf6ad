#include "WebPanes.h"

#include "DebugLog.h"
#include "MessageBoxes.h"
#include "PlatformLibrary.h"

#include <QCoreApplication>

#include <dlfcn.h>
#include <unistd.h>

namespace {

CreateWebPaneFunction loadModule()
{
    void* module = OpenPlatformLibrary(WebModuleName, "web pages");
    if (!module)
        return nullptr;
    const auto create = reinterpret_cast<CreateWebPaneFunction>(dlsym(module, CreateWebPaneName));
    if (!create)
        WriteDebugLine(QStringLiteral("web pages: %1").arg(QString::fromLocal8Bit(dlerror())));
    return create;
}

// Set here rather than by the user: undone once the application object exists.
bool noOpenGlSetHere = false;

} // namespace

void PrepareForWebPanes()
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        noOpenGlSetHere = true;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void FinishPreparingForWebPanes()
{
    if (noOpenGlSetHere)
        qunsetenv("QT_XCB_GL_INTEGRATION");
    noOpenGlSetHere = false;
}

WebPane* CreateWebPane(QWidget* parent)
{
    // Loaded once and kept: the engine cannot start twice in one process.
    static const CreateWebPaneFunction create = loadModule();
    static bool told = false;
    if (!create && !told) {
        told = true;
        // A window of its own: the window asking may close at once without a page.
        OpenMessage(nullptr, DamagedInstallationText, QStringLiteral("错误"),
                    QMessageBox::Critical);
    }
    return create ? create(parent) : nullptr;
}
