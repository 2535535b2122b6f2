#pragma once

#include "document_client.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

// The document store over its REST protocol: documents live under
// <base>/v1/projects/<project>/databases/(default)/documents/<path>. Every call carries
// "Authorization: Bearer <ID token>" from the token provider; when the provider fails or
// gives no token the call fails with "unauthenticated" without being sent.
//
// get of a missing document gives a snapshot with exists false; set replaces the whole
// document (creating it); update changes only the given top-level keys (each key is one
// field name, dots included) of an existing document; create adds a document with an id
// chosen by the store. Failures throw DocumentError with the store's code in lower case
// with dashes; no answer within the call time-out gives "deadline-exceeded", no
// connection "unavailable".
//
// A watch polls its document and emits snapshot once at the start and then only when
// the document changed; a failed poll emits failed and polling goes on. watch throws
// DocumentError "invalid-argument" at once for a path that names no document.
class DocumentRestClient : public DocumentClient
{
public:
    using TokenProvider = std::function<QCoro::Task<QString>()>;

    // `callTimeout` bounds each call, `pollInterval` is how often a watch reads again.
    DocumentRestClient(QUrl baseUrl, QString projectId, TokenProvider tokenProvider,
                       std::chrono::milliseconds callTimeout, std::chrono::milliseconds pollInterval);
    ~DocumentRestClient() override;

    QCoro::Task<DocumentSnapshot> get(QString path) override;
    QCoro::Task<void> set(QString path, DocumentData data) override;
    QCoro::Task<void> update(QString path, DocumentData fields) override;
    QCoro::Task<QString> create(QString collection, DocumentData data) override;
    std::unique_ptr<DocumentWatch> watch(QString path) override;

    struct Settings;

private:
    std::shared_ptr<Settings> m_settings;
};
