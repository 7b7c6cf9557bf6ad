#include "RoomScheme.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

class RefusingHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

} // namespace

void RegisterRoomScheme()
{
    QWebEngineUrlScheme scheme("room");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void InstallRoomSchemeHandler(QWebEngineProfile* profile)
{
    if (!profile->urlSchemeHandler("room"))
        profile->installUrlSchemeHandler("room", new RefusingHandler(profile));
}
