/*
 * Passes bytes between a client and the target server over a pair of sockets for each connection,
 * and imitates a lost network. A connection remembers the era in which it was accepted; cut()
 * advances the era, so older connections still read bytes but drop them. restore() listens on the
 * first port again, so clients can keep using the same address.
 */
#include "network_relay.h"

#include <QTcpSocket>

#include <memory>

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
    // A child of the client's socket, so deleting that socket after its disconnect removes both
    // ends.
    auto *server = new QTcpSocket(client);
    const int era = m_era;
    struct Connection
    {
        QByteArray sent;         // the end of what the client sent, to find a request part split in two reads
        bool losesReply = false; // nothing more goes back to the client
    };
    const auto connection = std::make_shared<Connection>();
    const auto toServer = [this, era, connection, client, server] {
        if (server->state() != QAbstractSocket::ConnectedState)
            return; // kept until the server's end is connected
        const QByteArray bytes = client->readAll();
        if (era != m_era)
            return;
        if (!m_loseReplyTo.isEmpty() && !connection->losesReply) {
            // Keeps as many earlier bytes as the searched part is long, so a match split over two
            // reads is found: for "GET /a" read as "GE" and "T /a", the kept "GE" completes it.
            connection->sent = connection->sent.right(m_loseReplyTo.size()) + bytes;
            if (connection->sent.contains(m_loseReplyTo)) {
                connection->losesReply = true;
                // Cleared so that just one connection loses its reply; the request itself is still
                // written below.
                m_loseReplyTo.clear();
            }
        }
        server->write(bytes);
    };
    const auto toClient = [this, era, connection, client, server] {
        const QByteArray bytes = server->readAll();
        if (era == m_era && !connection->losesReply)
            client->write(bytes);
    };
    connect(client, &QTcpSocket::readyRead, server, toServer);
    // Bytes that arrived before the server's end was connected are still waiting in the client's
    // socket, and this call sends them on.
    connect(server, &QTcpSocket::connected, server, toServer);
    connect(server, &QTcpSocket::readyRead, client, toClient);
    connect(server, &QTcpSocket::disconnected, client, [this, era, connection, client] {
        if (era == m_era && !connection->losesReply)
            client->disconnectFromHost();
    });
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    server->connectToHost(QHostAddress::LocalHost, m_target);
}
