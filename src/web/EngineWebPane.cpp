// The browser module: panes over the browser engine, built into
// libTivanoWeb.so so that the engine loads only with the first page shown.
// Every pane shares one profile that keeps nothing on disk and the engine
// starts with only what the platform's small pages use.

#include "WebPane.h"

#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

// "room:" links are the hall's to follow; a page never loads one.
class RefusingHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

// Hands each navigation to the pane's check first.
class CheckedPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    WebPane::NavigationCheck check;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        return !check || check(url);
    }
};

// Chromium's switches: the user's own, and ours.
QByteArray engineSwitches(QByteArray switches)
{
    // The pages come from the platform's own site: its views (the banner and
    // registration, open together) share one renderer.
    switches += " --process-per-site";
    // Without a sandbox (as root) the zygote processes only cost memory:
    // renderers start straight from the program.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        switches.contains("--no-sandbox"))
        switches += " --no-zygote";
    return switches.trimmed();
}

// Once, before the engine starts.
QWebEngineProfile* startEngine()
{
    // Pages are composited in software: the program loads no OpenGL driver.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Known before the engine starts, so that scripted clicks on room links
    // reach the navigation check too.
    QWebEngineUrlScheme room("room");
    room.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(room);
    // The engine reads its switches as it starts, with the default profile;
    // programs started later get the user's own back.
    const QByteArray userSwitches = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", engineSwitches(userSwitches));
    // The default profile keeps nothing on disk (its cache and cookies live
    // in memory).
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    if (userSwitches.isNull())
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    else
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", userSwitches);
    profile->installUrlSchemeHandler("room", new RefusingHandler(profile));
    // What the platform's pages never use and the engine would otherwise
    // offer: WebGL, the built-in PDF viewer, fetching page icons.
    QWebEngineSettings* settings = profile->settings();
    for (const auto feature :
         {QWebEngineSettings::WebGLEnabled, QWebEngineSettings::Accelerated2dCanvasEnabled,
          QWebEngineSettings::PdfViewerEnabled, QWebEngineSettings::AutoLoadIconsForPage})
        settings->setAttribute(feature, false);
    return profile;
}

class EnginePane final : public QWebEngineView, public WebPane
{
public:
    EnginePane(QWebEngineProfile* profile, QWidget* parent)
        : QWebEngineView(parent), m_page(new CheckedPage(profile, this))
    {
        setPage(m_page);
    }

    QWidget* widget() override { return this; }
    void load(const QUrl& address) override { QWebEngineView::load(address); }
    void setHtml(const QString& html) override { QWebEngineView::setHtml(html); }
    void stop() override { QWebEngineView::stop(); }
    QUrl url() const override { return QWebEngineView::url(); }
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) override
    {
        if (done)
            m_page->runJavaScript(script, done);
        else
            m_page->runJavaScript(script);
    }
    void toPlainText(std::function<void(const QString&)> done) override
    {
        m_page->toPlainText(done);
    }
    void onLoadFinished(QObject* context, std::function<void(bool)> handler) override
    {
        connect(this, &QWebEngineView::loadFinished, context, std::move(handler));
    }
    void setNavigationCheck(NavigationCheck check) override { m_page->check = std::move(check); }

private:
    CheckedPage* m_page;
};

} // namespace

extern "C" __attribute__((visibility("default"))) WebPane* TivanoCreateWebPane(QWidget* parent)
{
    static QWebEngineProfile* const profile = startEngine();
    return new EnginePane(profile, parent);
}
