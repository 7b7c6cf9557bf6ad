#pragma once

// The platform's web service on the configured host: hall start page, room
// search, areas, navigation data, login banner, registration (form and
// guest accounts) and the simple pages the client's buttons open.

#include "ServerConfig.h"
#include "Store.h"

#include <QHash>
#include <QHttpServer>

#include <functional>
#include <memory>

class WebService
{
public:
    using OnlineCounts = std::function<QHash<int32_t, int>()>;

    // onlineCounts: the users in each room, as the room service counts them.
    WebService(Store& database, const ServerConfig& config, OnlineCounts onlineCounts);

    // roomPort: the port every room link carries (the room service's).

    bool start(uint16_t roomPort, QString* error);
    uint16_t port() const { return m_port; }

private:
    void addRoutes();
    QHttpServerResponse registration(const QHttpServerRequest& request);
    QHttpServerResponse createGuest(int promotion);
    QString webBase() const;
    // The store's rooms, each with the port of the process that serves it.
    QList<Room> linkedRooms();

    Store& m_database;
    const ServerConfig& m_config;
    OnlineCounts m_onlineCounts;
    QHttpServer m_server;
    uint16_t m_port = 0;
    uint16_t m_roomPort = 0;
};
