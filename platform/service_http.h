#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

// One HTTP exchange with a cloud service. Each call gets its own network manager, so
// calls never queue behind one another; no redirect is followed (a 3xx is simply the
// reply); only https is used, except towards this machine.
struct ServiceHttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 60000; // the whole exchange, on our own timer
};

struct ServiceHttpReply
{
    enum class Outcome { Replied, TimedOut, Failed };
    Outcome outcome = Outcome::Failed;
    int status = 0;     // when Replied
    QByteArray body;    // when Replied
    QString errorText;  // when Failed: why no reply came (never holds headers or bodies)
};

QCoro::Task<ServiceHttpReply> sendServiceRequest(ServiceHttpRequest request);
