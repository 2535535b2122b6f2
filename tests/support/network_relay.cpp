#include "network_relay.h"

#include <QTcpSocket>

NetworkRelay::NetworkRelay()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_server.nextPendingConnection())
            relay(client);
    });
    m_server.listen(QHostAddress::LocalHost);
    m_port = m_server.serverPort();
}

void NetworkRelay::cut()
{
    ++m_era;
    m_server.close();
}

void NetworkRelay::restore()
{
    if (!m_server.isListening())
        m_server.listen(QHostAddress::LocalHost, m_port);
}

void NetworkRelay::relay(QTcpSocket *client)
{
    client->setParent(this);
    auto *server = new QTcpSocket(client);
    const int era = m_era;
    const auto pass = [this, era](QTcpSocket *from, QTcpSocket *to) {
        if (to->state() != QAbstractSocket::ConnectedState)
            return; // kept until the other end is connected
        const QByteArray bytes = from->readAll();
        if (era == m_era)
            to->write(bytes);
    };
    connect(client, &QTcpSocket::readyRead, server, [pass, client, server] { pass(client, server); });
    connect(server, &QTcpSocket::connected, server, [pass, client, server] { pass(client, server); });
    connect(server, &QTcpSocket::readyRead, client, [pass, client, server] { pass(server, client); });
    connect(server, &QTcpSocket::disconnected, client, [this, era, client] {
        if (era == m_era)
            client->disconnectFromHost();
    });
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    server->connectToHost(QHostAddress::LocalHost, m_target);
}
