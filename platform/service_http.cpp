/*
 * Sends one request and sorts its end into a ServiceHttpReply: refused address, timeout, complete
 * reply of any status, or broken exchange. The coroutine frame owns the manager, the reply and the
 * timer for the whole wait. Afterwards the timeout flag is looked at first, then the HTTP status
 * together with the error code.
 */
#include "service_http.h"

#include "app_config.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

QCoro::Task<ServiceHttpReply> sendServiceRequest(ServiceHttpRequest request)
{
    ServiceHttpReply result;
    if (!request.url.isValid() || !isPermittedServiceUrl(request.url)) {
        result.errorText = QStringLiteral("refused to send to an address that is not https");
        co_return result;
    }

    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply *reply = request.body.isEmpty() && request.method == "GET"
        ? manager->get(networkRequest)
        : manager->sendCustomRequest(networkRequest, request.method, request.body);
    // Declared after manager, so the reply is deleted before the manager it came from.
    std::unique_ptr<QNetworkReply> replyOwner(reply);

    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
        // Set before abort(), which emits finished and can resume the coroutine at once.
        timedOut = true;
        reply->abort();
    });
    timer.start(std::max(0, request.timeoutMs));

    // The -1 leaves this wait without a limit of its own; the timer above ends it by aborting the
    // reply.
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    timer.stop();

    // Content errors (201-299), server errors (401-499) and "invalid operation" (a 400)
    // only restate the HTTP status of a reply that came whole; anything else means the
    // reply was cut or never came.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int error = reply->error();
    const bool whole = error == QNetworkReply::NoError || (error > 200 && error < 300) || (error > 400 && error < 500)
        || error == QNetworkReply::ProtocolInvalidOperationError;
    // Tested first, since the abort leaves an error that would otherwise count as Failed.
    if (timedOut) {
        result.outcome = ServiceHttpReply::Outcome::TimedOut;
    } else if (status.isValid() && whole) {
        // A 404 (error 203) or a 500 (error 401) lands here with its body; judging the status is
        // left to the caller.
        result.outcome = ServiceHttpReply::Outcome::Replied;
        result.status = status.toInt();
        result.body = reply->readAll();
    } else {
        result.outcome = ServiceHttpReply::Outcome::Failed;
        result.errorText = reply->errorString();
    }
    co_return result;
}
