/*
 * Sends one HTTP request as a coroutine and reduces its end to an HttpExchange. The address is
 * checked before anything is created, the request is stripped of redirects, cache and cookies, and
 * the reply is then awaited under the time limit. The result starts as NetworkError, so a path
 * that sets no outcome reports a failure.
 */
#include "network_policy.h"

#include "app_config.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include <memory>

QCoro::Task<HttpExchange> sendHttpRequest(QByteArray method, QNetworkRequest request, QByteArray body,
                                          std::chrono::milliseconds timeout)
{
    HttpExchange result;
    if (!isPermittedServiceUrl(request.url())) {
        result.errorString = QStringLiteral("only https addresses (or plain http on this machine) are allowed");
        co_return result;
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setStrictTransportSecurityEnabled(false);
    // Declared after the manager so that it is destroyed first: the manager is the reply's parent
    // and would otherwise delete it, leaving this pointer to delete it again.
    std::unique_ptr<QNetworkReply> reply(manager->sendCustomRequest(request, method, body));

    const bool finished = co_await qCoro(reply.get()).waitForFinished(timeout);
    // The status stays 0 and body bytes that had already arrived are dropped.
    if (!finished) {
        reply->abort();
        result.outcome = HttpExchange::Outcome::TimedOut;
        result.errorString = QStringLiteral("no reply within %1 ms").arg(timeout.count());
        co_return result;
    }
    // Errors below 200 are the transport's (connection, TLS, proxy): a reply cut short
    // counts as no reply even when its status line had arrived.
    const int error = int(reply->error());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 404 arrives as Qt error 203 with status 404 and is Finished, body included; a host that
    // closes the connection after sending status 200 gives error 2 and stays a NetworkError.
    if ((error == 0 || error >= 200) && status.isValid() && status.toInt() > 0) {
        result.outcome = HttpExchange::Outcome::Finished;
        result.status = status.toInt();
        result.body = reply->readAll();
        co_return result;
    }
    result.errorString = reply->errorString();
    co_return result;
}
