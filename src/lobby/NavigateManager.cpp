#include "NavigateManager.h"

#include <QNetworkReply>

TNavigateManager::TNavigateManager(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TNavigateManager::fetch);
}

void TNavigateManager::Start(const QString& address)
{
    if (m_timer.isActive())
        return; // already fetching
    m_address = address;
    m_timer.start();
    fetch();
}

void TNavigateManager::Stop()
{
    m_timer.stop();
}

void TNavigateManager::fetch()
{
    if (m_busy || m_address.isEmpty())
        return;
    QNetworkRequest request{QUrl(m_address)};
    request.setTransferTimeout(TimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    m_busy = true;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        m_busy = false;
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        if (const auto data = ParseNavigation(reply->readAll()))
            emit received(*data);
    });
}
