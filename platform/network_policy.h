#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>

#include <QCoro/QCoroTask>

// The outcome of one HTTP exchange. A reply with any status (also 3xx, 4xx, 5xx) is
// Finished; no redirect is ever followed.
struct HttpExchange
{
    enum class Outcome { Finished, TimedOut, NetworkError };
    Outcome outcome = Outcome::NetworkError;
    int status = 0;
    QByteArray body;
    QString errorString; // the transport's reason when no reply arrived

    bool ok() const { return outcome == Outcome::Finished && status >= 200 && status < 300; }
};

// Sends one request on a network manager of its own (so that parallel calls to one
// host are not queued behind each other), without following redirects, without
// cookies or cache, and aborts it when the whole exchange takes longer than `timeout`.
// Refuses (NetworkError) an address that isPermittedServiceUrl() rejects.
QCoro::Task<HttpExchange> sendHttpRequest(QByteArray method, QNetworkRequest request, QByteArray body,
                                          std::chrono::milliseconds timeout);
