#pragma once

// Fetches the navigation data every 30 s (5 s transfer timeout) without
// blocking the window thread, and hands each good answer over. A failed
// fetch hands nothing; the next tick tries again.

#include "NavigationModel.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>

class TNavigateManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervalMs = 30000;
    static constexpr int TimeoutMs = 5000;

    explicit TNavigateManager(QObject* parent = nullptr);

    // Fetches at once, then on every tick; a second start changes nothing.
    void Start(const QString& address);
    void Stop();

signals:
    void received(const NavigationData& data);

private:
    void fetch();

    QString m_address;
    QTimer m_timer;
    QNetworkAccessManager m_network;
    bool m_busy = false;
};
