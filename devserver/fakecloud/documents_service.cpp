/*
 * Answers document requests from an in-memory hash of typed field objects keyed by
 * "collection/id". A request passes from handle() to serve(), which checks the address, then the
 * caller, then the collection, and only after that reads or writes. A write first builds the
 * complete next document as a copy, tests it against the access rules and stores it as the last
 * step, so a refused request leaves the store as it was. The test controls work on the same hash
 * without those checks, and the helpers in typed build and read the field values that both sides
 * share.
 */
#include "documents_service.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace fakecloud {

namespace {

const QString kUsers = QStringLiteral("users");
const QString kCompanies = QStringLiteral("companies");

// Fields that only the service itself changes.
bool isServiceField(const QString &collection, const QString &key)
{
    // These lists and the "starter_credit_" prefix decide which changes serve() refuses. admin_uid
    // is not among them because serve() has a separate rule for it.
    static const QStringList users{QStringLiteral("balance"), QStringLiteral("encrypted_vault"),
                                   QStringLiteral("monthly_spend"), QStringLiteral("credits_purchased")};
    static const QStringList companies{
        QStringLiteral("encrypted_vault"),       QStringLiteral("subscription_status"),
        QStringLiteral("stripe_subscription_id"), QStringLiteral("pending_plan_change"),
        QStringLiteral("pending_plan_effective_at"), QStringLiteral("cancel_effective_at"),
        QStringLiteral("max_seats"),             QStringLiteral("active_seats_count"),
        QStringLiteral("member_uids")};
    if (collection == kUsers)
        return users.contains(key) || key.startsWith(QLatin1String("starter_credit_"));
    return companies.contains(key);
}

// The values a new company document may carry in the service's fields.
QJsonObject initialCompanyFields()
{
    // Compared in exact typed form: integer(0) holds the text "0", so a client that sends the JSON
    // number 0 does not match. A service field that is missing here, such as member_uids, may not
    // appear in a new company at all.
    return {{QStringLiteral("max_seats"), typed::integer(0)},
            {QStringLiteral("active_seats_count"), typed::integer(1)},
            {QStringLiteral("subscription_status"), typed::string(QStringLiteral("pending_payment"))}};
}

// A field path of an update mask: a plain name, or a name between backticks.
std::optional<QString> fieldName(const QString &path)
{
    // The length test keeps a lone backtick from counting as both the opening and the closing one.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('`')) && path.endsWith(QLatin1Char('`'))) {
        QString name;
        const QString inner = path.mid(1, path.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            // A backslash is dropped and the character after it is taken literally, so `a\`b`
            // names the field a`b. A backslash at the very end has nothing to escape and stays.
            if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size())
                ++i;
            name += inner[i];
        }
        return name;
    }
    // An unquoted dot would mean a nested field; masks work on top-level fields only, so such a
    // path gives nothing and serve() answers 400.
    if (path.isEmpty() || path.contains(QLatin1Char('.')) || path.contains(QLatin1Char('`')))
        return std::nullopt;
    return path;
}

QString newDocumentId()
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString id;
    for (int i = 0; i < 20; ++i)
        id += letters[QRandomGenerator::global()->bounded(int(letters.size()))];
    return id;
}

ReplyScript permissionDenied()
{
    return errorReply(403, QStringLiteral("PERMISSION_DENIED"), QStringLiteral("Missing or insufficient permissions."));
}

} // namespace

DocumentsService::DocumentsService(QString projectId, UidResolver resolveUid)
    : m_projectId(std::move(projectId))
    , m_resolveUid(std::move(resolveUid))
{
}

ReplyScript DocumentsService::handle(const HttpRequest &request, const QByteArray &subPath)
{
    // Both arguments are evaluated before applyFault() runs, so an accepted write is stored even
    // when a queued fault then applies to its reply.
    return applyFault(m_faults.take(), serve(request, subPath));
}

QString DocumentsService::documentName(const QString &path) const
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside the path is not
    // replaced in turn.
    return QStringLiteral("projects/%1/databases/(default)/documents/%2").arg(m_projectId, path);
}

QJsonObject DocumentsService::documentReply(const QString &path) const
{
    return {{QStringLiteral("name"), documentName(path)}, {QStringLiteral("fields"), m_documents.value(path)}};
}

ReplyScript DocumentsService::serve(const HttpRequest &request, const QByteArray &subPath)
{
    QStringList segments;
    // Splitting comes before decoding, so an encoded slash stays inside its segment instead of
    // making a new one.
    for (const QByteArray &raw : subPath.split('/'))
        segments.append(QUrl::fromPercentEncoding(raw));
    // The leading slash of subPath yields an empty first segment, hence the empty string here. An
    // address ending in documents/users/u1 splits into 9 segments: these 7, then "users" and "u1".
    const QStringList root{QString(), QStringLiteral("v1"), QStringLiteral("projects"), m_projectId,
                           QStringLiteral("databases"), QStringLiteral("(default)"), QStringLiteral("documents")};
    if (segments.size() <= root.size() || segments.mid(0, root.size()) != root)
        return errorReply(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Unknown address"));
    const QStringList pathSegments = segments.mid(root.size());
    for (const QString &segment : pathSegments) {
        if (segment.isEmpty())
            return errorReply(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Empty path segment"));
    }

    // No value means the caller could not be established; an empty uid gets past this test and is
    // refused just below.
    const std::optional<QString> caller = callerUid(request, m_resolveUid);
    if (!caller)
        return unauthenticatedReply();
    const QString uid = *caller;

    const QString collection = pathSegments.first();
    // The empty uid must stop here: textOf() gives "" for a missing admin_uid, so it would
    // otherwise pass as the admin of a company without one.
    if (uid.isEmpty() || pathSegments.size() > 2 || (collection != kUsers && collection != kCompanies))
        return permissionDenied();

    const bool isDocument = pathSegments.size() == 2;
    QString path = pathSegments.join(QLatin1Char('/'));
    // Skips the path and the "?". Without a query the start lies past the end, which gives an
    // empty query.
    const QUrlQuery query(QString::fromUtf8(request.target.mid(request.path.size() + 1)));

    if (request.method == "GET" && isDocument) {
        // Permission is settled before existence. A missing company is therefore answered with
        // 403, as no stored document can vouch for the caller, while a user's own missing document
        // gives 404.
        const auto stored = document(path);
        const bool allowed = collection == kUsers
            ? pathSegments[1] == uid
            : stored && (typed::textOf(*stored, QStringLiteral("admin_uid")) == uid
                         || typed::textsOf(*stored, QStringLiteral("member_uids")).contains(uid));
        if (!allowed)
            return permissionDenied();
        if (!stored)
            return errorReply(404, QStringLiteral("NOT_FOUND"),
                              QStringLiteral("Document \"%1\" not found.").arg(documentName(path)));
        return ReplyScript::json(200, documentReply(path));
    }

    const bool isPatch = request.method == "PATCH" && isDocument;
    const bool isCreate = request.method == "POST" && !isDocument;
    if (!isPatch && !isCreate)
        return errorReply(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Unsupported request"));
    // With the id chosen here, the rest treats a create like a PATCH of a path that does not exist
    // yet.
    if (isCreate)
        path = collection + QLatin1Char('/') + newDocumentId();

    const QJsonObject body = request.jsonBody();
    // An absent "fields" is accepted and means an empty object; only a value of another type is an
    // error.
    if (!body.value(QStringLiteral("fields")).isObject() && body.contains(QStringLiteral("fields")))
        return errorReply(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("\"fields\" is not an object"));
    const QJsonObject written = body.value(QStringLiteral("fields")).toObject();

    if (collection == kUsers && path.section(QLatin1Char('/'), 1) != uid)
        return permissionDenied();
    const std::optional<QJsonObject> old =
        m_documents.contains(path) ? std::optional(m_documents.value(path)) : std::nullopt;
    // Without this condition a PATCH of a missing document creates it.
    if (!old && query.queryItemValue(QStringLiteral("currentDocument.exists")) == QLatin1String("true"))
        return errorReply(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No document to update: %1").arg(documentName(path)));

    QJsonObject next;
    const QStringList mask = query.allQueryItemValues(QStringLiteral("updateMask.fieldPaths"), QUrl::FullyDecoded);
    // Without a mask the body replaces the whole document, so it must repeat the stored service
    // fields unchanged; leaving one out counts as a change in the loop below.
    if (mask.isEmpty()) {
        next = written;
    } else {
        // Masked fields missing from the body are deleted, and body fields outside the mask are
        // ignored. With {b:2, d:4} stored, mask a,b and body {a:1, c:3}, the result is {a:1, d:4}.
        next = old.value_or(QJsonObject());
        for (const QString &fieldPath : mask) {
            const auto name = fieldName(fieldPath);
            if (!name)
                return errorReply(400, QStringLiteral("INVALID_ARGUMENT"),
                                  QStringLiteral("Unsupported field path %1").arg(fieldPath));
            if (written.contains(*name))
                next.insert(*name, written.value(*name));
            else
                next.remove(*name);
        }
    }

    if (collection == kCompanies) {
        // For an existing company the stored admin decides, so nobody can gain access by writing
        // their own uid. The second test keeps the admin from handing the role to someone else or
        // removing it.
        const QString admin = typed::textOf(old.value_or(next), QStringLiteral("admin_uid"));
        if (admin != uid || typed::textOf(next, QStringLiteral("admin_uid")) != uid)
            return permissionDenied();
    }
    // The service's fields keep their values; a new company may carry their initial ones.
    const QJsonObject before = old ? *old : (collection == kCompanies ? initialCompanyFields() : QJsonObject());
    // Keys of both versions are visited so that added, changed and removed fields are all noticed;
    // a key in both is merely checked twice.
    for (const QString &key : before.keys() + next.keys()) {
        if (!isServiceField(collection, key))
            continue;
        // A missing key reads as undefined, which equals only another missing key. A new company
        // may omit max_seats, which then stays absent, or send "0"; sending "5" is refused.
        const bool unchanged = next.value(key) == before.value(key) || (!old && !next.contains(key));
        if (!unchanged)
            return permissionDenied();
    }

    m_documents.insert(path, next);
    return ReplyScript::json(200, documentReply(path));
}

void DocumentsService::putDocument(const QString &path, const QJsonObject &fields)
{
    m_documents.insert(path, fields);
}

void DocumentsService::mergeFields(const QString &path, const QJsonObject &fields)
{
    // operator[] creates an empty document when the path is new. Values are replaced whole, so a
    // list given here overwrites the stored list.
    QJsonObject &document = m_documents[path];
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        document.insert(it.key(), it.value());
}

void DocumentsService::removeDocument(const QString &path)
{
    m_documents.remove(path);
}

std::optional<QJsonObject> DocumentsService::document(const QString &path) const
{
    const auto it = m_documents.constFind(path);
    if (it == m_documents.constEnd())
        return std::nullopt;
    return *it;
}

QStringList DocumentsService::documentPaths(const QString &collection) const
{
    QStringList paths;
    for (auto it = m_documents.constBegin(); it != m_documents.constEnd(); ++it) {
        // The slash keeps "users" from matching a collection whose name merely begins that way.
        if (it.key().startsWith(collection + QLatin1Char('/')))
            paths.append(it.key());
    }
    // QHash has no defined order; sorting makes the result repeatable.
    paths.sort();
    return paths;
}

void DocumentsService::clear()
{
    m_documents.clear();
    m_faults.clear();
}

std::optional<QString> DocumentsService::stringField(const QString &path, const QString &key) const
{
    // Unlike typed::textOf(), this tells a stored empty string from a missing field or one of
    // another kind.
    const QJsonObject value = m_documents.value(path).value(key).toObject();
    if (!value.value(QStringLiteral("stringValue")).isString())
        return std::nullopt;
    return value.value(QStringLiteral("stringValue")).toString();
}

namespace typed {

QJsonObject string(const QString &text)
{
    return {{QStringLiteral("stringValue"), text}};
}

QJsonObject integer(qint64 number)
{
    // Integers travel as decimal text, 42 as "42", which keeps all 64 bits where a JSON number
    // read as a double is exact only up to 2^53.
    return {{QStringLiteral("integerValue"), QString::number(number)}};
}

QJsonObject real(double number)
{
    return {{QStringLiteral("doubleValue"), number}};
}

QJsonObject boolean(bool flag)
{
    return {{QStringLiteral("booleanValue"), flag}};
}

QJsonObject stringList(const QStringList &texts)
{
    QJsonArray values;
    for (const QString &text : texts)
        values.append(string(text));
    return {{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
}

QString textOf(const QJsonObject &fields, const QString &key)
{
    return fields.value(key).toObject().value(QStringLiteral("stringValue")).toString();
}

QStringList textsOf(const QJsonObject &fields, const QString &key)
{
    QStringList texts;
    const QJsonArray values =
        fields.value(key).toObject().value(QStringLiteral("arrayValue")).toObject().value(QStringLiteral("values")).toArray();
    // An element that is not a string becomes "", so positions and length match the stored list.
    for (const QJsonValue &value : values)
        texts.append(value.toObject().value(QStringLiteral("stringValue")).toString());
    return texts;
}

qint64 integerOf(const QJsonObject &fields, const QString &key)
{
    // Going through QVariant accepts both the text "42" and the number 42; text that is no number
    // gives 0.
    return fields.value(key).toObject().value(QStringLiteral("integerValue")).toVariant().toLongLong();
}
} // namespace typed

} // namespace fakecloud
