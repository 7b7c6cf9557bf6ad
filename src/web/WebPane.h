#pragma once

// One browser view of the platform's pages (the login banner, the hall pages,
// registration). Panes come from the browser module (WebPanes.h), which the
// program loads when it first shows a page; this interface is all the
// windows see of the browser engine. A pane is its widget: it goes when the
// widget's parent deletes it.

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QObject;
class QWidget;

class WebPane
{
public:
    // Asked before each navigation of the pane's pages; false refuses it.
    using NavigationCheck = std::function<bool(const QUrl& address)>;

    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& address) = 0;
    virtual void setHtml(const QString& html) = 0;
    virtual void stop() = 0;
    virtual QUrl url() const = 0;
    // The script's result reaches done (when given) later, on this thread; a
    // pane that goes first answers with no value (an invalid QVariant).
    virtual void runJavaScript(const QString& script,
                               std::function<void(const QVariant& result)> done = {}) = 0;
    virtual void toPlainText(std::function<void(const QString& text)> done) = 0;
    // Calls handler after each load (true when it succeeded) until context goes.
    virtual void onLoadFinished(QObject* context, std::function<void(bool ok)> handler) = 0;
    virtual void setNavigationCheck(NavigationCheck check) = 0;

protected:
    virtual ~WebPane() = default;
};

// The browser module's one export: a new pane, a child of parent.
using CreateWebPaneFunction = WebPane* (*)(QWidget* parent);
inline constexpr const char* CreateWebPaneName = "TivanoCreateWebPane";
