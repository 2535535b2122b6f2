#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

// A loopback relay in front of a server, that can take the network away. While cut, the
// connections made before are frozen for good, as after a change of network (what is
// sent on them goes nowhere, nothing comes back, and they are never closed), and new
// connections are refused. Once restored, new connections pass again.
class NetworkRelay : public QObject
{
public:
    NetworkRelay();

    quint16 port() const { return m_port; }
    void setTarget(quint16 targetPort) { m_target = targetPort; }
    void cut();
    void restore();
    // Loses the reply of the next request whose bytes hold `requestPart` (such as its
    // method and path): the request reaches the server, which acts on it, but from then
    // on nothing comes back on that connection and it is never closed, as when the
    // network drops between the two. Other connections pass as before.
    void loseReplyTo(QByteArray requestPart) { m_loseReplyTo = std::move(requestPart); }

private:
    void relay(class QTcpSocket *client);

    QTcpServer m_server;
    quint16 m_port = 0;
    quint16 m_target = 0;
    int m_era = 0; // advanced by every cut; a connection passes bytes only in its own era
    QByteArray m_loseReplyTo;
};
