/*
 * Answers callable-function requests. handle() passes a request to serve(), which checks the path,
 * the function's name, the method, the body and the caller in that order, then sends the reply set
 * for that name or, without one, calls builtIn(), which asks the added groups before the two
 * built-in functions. Set replies stay in m_replies until replaced or cleared, while queued faults
 * are taken from m_faults as requests arrive.
 */
#include "functions_service.h"

#include "documents_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

namespace fakecloud {

namespace {

ReplyScript resultReply(const QJsonValue &result)
{
    return ReplyScript::json(200, {{QStringLiteral("result"), result}});
}

// The real service's page for a function that does not exist.
ReplyScript noSuchFunction()
{
    return ReplyScript::full(404, "text/html; charset=UTF-8",
                             "<html><head>\n<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">\n"
                             "<title>404 Page not found</title>\n</head>\n<body text=#000000 bgcolor=#ffffff>\n"
                             "<h1>Error: Page not found</h1>\n<h2>The requested URL was not found on this server.</h2>\n"
                             "<h2></h2>\n</body></html>\n");
}

// exists() reads this list, so a function added to builtIn() needs an entry here too; without one
// it gets the 404 page unless a group provides the same name.
const QStringList kBuiltIn{QStringLiteral("getZdrModels"), QStringLiteral("resolveAccountType")};

} // namespace

// m_documents is declared before m_accountTypes, so it already holds the moved pointer when the
// resolver is built from it; the parameter is empty by then.
FunctionsService::FunctionsService(QString projectId, std::shared_ptr<DocumentsService> documents,
                                   UidResolver resolveUid)
    : m_projectId(std::move(projectId))
    , m_documents(std::move(documents))
    , m_resolveUid(std::move(resolveUid))
    , m_accountTypes(m_documents, {})
{
}

ReplyScript FunctionsService::handle(const HttpRequest &request, const QByteArray &subPath)
{
    // The queue is asked on each request, so one that serve() refuses uses up a fault as well.
    return applyFault(m_faults.take(), serve(request, subPath));
}

void FunctionsService::setReply(const QString &name, CannedReply reply)
{
    m_replies.insert(name, std::move(reply));
}

void FunctionsService::setResult(const QString &name, const QJsonValue &result)
{
    CannedReply reply;
    reply.body = QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson(QJsonDocument::Compact);
    setReply(name, std::move(reply));
}

ReplyScript FunctionsService::serve(const HttpRequest &request, const QByteArray &subPath)
{
    // "/<region>-<project>/<name>"
    const QList<QByteArray> parts = subPath.split('/');
    // Splitting "/r-demo/fn" gives "", "r-demo" and "fn", hence the three parts; value() gives an
    // empty array for a missing one. Decoding after the split keeps an encoded slash inside its
    // segment.
    const QString host = QUrl::fromPercentEncoding(parts.value(1));
    const QString name = QUrl::fromPercentEncoding(parts.value(2));
    if (parts.size() != 3 || !host.endsWith(QLatin1Char('-') + m_projectId) || name.isEmpty())
        return ReplyScript::full(404, "text/plain", "Not Found");
    if (!exists(name))
        return noSuchFunction();
    if (request.method != "POST")
        return ReplyScript::full(405, "text/plain", "Method Not Allowed");
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    if (!body.isObject() || !body.object().contains(QStringLiteral("data")))
        return errorReply(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Bad Request"));

    // An empty uid is not a refusal: it goes on, and functions that need a signed-in caller, such
    // as resolveAccountType, turn it away themselves.
    const std::optional<QString> caller = callerUid(request, m_resolveUid);
    if (!caller)
        return unauthenticatedReply();
    const QString uid = *caller;

    // A set reply comes after the checks above, so it still needs a POST with "data" and an
    // accepted caller. It hides a group's or built-in function of the same name.
    const auto canned = m_replies.constFind(name);
    if (canned != m_replies.constEnd()) {
        ReplyScript script;
        script.head(canned->status, QList<QPair<QByteArray, QByteArray>>{{"Content-Type", canned->contentType},
                                                                         {"Content-Length", QByteArray::number(canned->body.size())}}
                                        + canned->extraHeaders);
        script.write(canned->body);
        return applyFault(canned->fault, script);
    }
    return builtIn(name, uid, body.object().value(QStringLiteral("data")), request);
}

ReplyScript FunctionsService::builtIn(const QString &name, const QString &uid, const QJsonValue &data,
                                      const HttpRequest &request)
{
    // The first group to return a reply ends the search, so the order of adding decides between
    // groups.
    for (const std::shared_ptr<CallableGroup> &group : std::as_const(m_groups)) {
        if (std::optional<ReplyScript> reply = group->call(name, uid, data, request))
            return std::move(*reply);
    }
    if (name == QLatin1String("getZdrModels"))
        return resultReply(QJsonObject{{QStringLiteral("modelIds"), QJsonArray::fromStringList(m_zdrModelIds)}});
    if (name == QLatin1String("resolveAccountType")) {
        if (uid.isEmpty())
            return unauthenticatedReply();
        return m_accountTypes.resolve(uid);
    }
    // Reached when a group claims the name in provides() but no group replies to the call.
    return noSuchFunction();
}

bool FunctionsService::exists(const QString &name) const
{
    if (m_replies.contains(name) || kBuiltIn.contains(name))
        return true;
    return std::any_of(m_groups.cbegin(), m_groups.cend(),
                       [&name](const std::shared_ptr<CallableGroup> &group) { return group->provides(name); });
}

} // namespace fakecloud
