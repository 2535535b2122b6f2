/*
 * Carries document reads and writes as HTTP calls with JSON bodies, and provides live updates by
 * polling. Each operation checks its path, builds a URL and awaits exchange(), which fetches a
 * token, sends the call and turns a failed call into a DocumentError. The client, its running
 * calls and its watches share one Settings object, which also lists the live watches by path. A
 * successful set() or update() uses that list to make the watches of the same path read at once. A
 * watch runs one read at a time and compares raw fields to decide whether a snapshot is due.
 */
#include "document_rest_client.h"

#include "detached_task.h"
#include "document_values.h"
#include "http_call.h"
#include "log_categories.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QMultiHash>
#include <QTimer>

#include <optional>

namespace {
// Declared ahead because Settings points to watches, while the class itself needs Settings.
class RestDocumentWatch;
}

// The client, each call under way and each watch hold this through a shared_ptr, so it outlives a
// client destroyed while a call still waits. The watch pointers own nothing: a watch enters itself
// on construction and takes itself out on destruction.
struct DocumentRestClient::Settings
{
    QUrl baseUrl;
    QString projectId;
    TokenProvider tokenProvider;
    int callTimeoutMs = 0;
    int pollIntervalMs = 0;
    // The live watches by document path, so that a write can have them read at once.
    QMultiHash<QString, RestDocumentWatch *> watches;
};

namespace {

using Settings = DocumentRestClient::Settings;

// Splits a document path (an even number of segments) or a collection path (an odd
// number); a segment may not be empty, "." or "..".
QStringList pathSegments(const QString &path, bool document)
{
    // An empty path splits into one empty segment and is refused below, as is a leading, trailing
    // or doubled slash. Dot segments are refused because percent-encoding leaves dots alone, and a
    // URL reads such segments as steps within the path.
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw DocumentError(QStringLiteral("invalid-argument"), QStringLiteral("Invalid document path \"%1\"").arg(path));
    }
    // For example, "users/ab" has 2 segments and passes only as a document; "users" has 1 and
    // passes only as a collection.
    if ((segments.size() % 2 == 0) != document)
        throw DocumentError(QStringLiteral("invalid-argument"),
                            QStringLiteral("\"%1\" is not a %2 path").arg(path, document ? QStringLiteral("document")
                                                                                         : QStringLiteral("collection")));
    return segments;
}

QUrl documentUrl(const Settings &settings, const QStringList &segments, const QString &query = QString())
{
    QString path = settings.baseUrl.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path += QStringLiteral("/v1/projects/%1/databases/(default)/documents")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(settings.projectId)));
    // Encoding segment by segment keeps special characters inside the name: "a?b" becomes "a%3Fb"
    // instead of starting a query.
    for (const QString &segment : segments)
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    QUrl url = settings.baseUrl;
    // The path is already encoded. The default mode of setPath would encode its percent signs
    // again, turning "%20" into "%2520".
    url.setPath(path, QUrl::TolerantMode);
    // A null string leaves the query out altogether, where an empty one would still add a "?".
    url.setQuery(query.isEmpty() ? QString() : query, QUrl::TolerantMode);
    return url;
}

// A field name as a field path: plain names stay as they are, others go between
// backticks with backticks and backslashes escaped.
QString fieldPath(const QString &name)
{
    // The \z matches only at the very end; a $ would also accept a name followed by a line break.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*\\z"));
    if (plain.match(name).hasMatch())
        return name;
    QString escaped = name;
    // Backslashes go first, or the ones added in front of backticks would be doubled as well.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('`'), QLatin1String("\\`"));
    return QLatin1Char('`') + escaped + QLatin1Char('`');
}

// Serves errorFromReply() when the error body names no status of its own; a status not listed,
// such as 502, becomes "unknown".
QString codeForHttpStatus(int status)
{
    switch (status) {
    case 400: return QStringLiteral("invalid-argument");
    case 401: return QStringLiteral("unauthenticated");
    case 403: return QStringLiteral("permission-denied");
    case 404: return QStringLiteral("not-found");
    case 409: return QStringLiteral("aborted");
    case 412: return QStringLiteral("failed-precondition");
    case 429: return QStringLiteral("resource-exhausted");
    case 499: return QStringLiteral("cancelled");
    case 500: return QStringLiteral("internal");
    case 501: return QStringLiteral("unimplemented");
    case 503: return QStringLiteral("unavailable");
    case 504: return QStringLiteral("deadline-exceeded");
    default: return QStringLiteral("unknown");
    }
}

DocumentError errorFromReply(const HttpExchange &reply)
{
    // A body that is not JSON, or has no error object, gives empty values here, so the code and
    // message below fall back to the HTTP status.
    const QJsonObject error = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("error")).toObject();
    const QString status = error.value(QStringLiteral("status")).toString();
    // The store's own status wins over the HTTP one, being more exact: "NOT_FOUND" becomes
    // "not-found".
    const QString code = status.isEmpty() ? codeForHttpStatus(reply.status)
                                          : status.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    QString message = error.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(reply.status);
    return DocumentError(code, message);
}

// One call to the store. Gives the reply's JSON object, or nothing for a 404 when
// `missingIsEmpty` is set; throws DocumentError otherwise. A call with an owner is
// abandoned when the owner goes.
QCoro::Task<std::optional<QJsonObject>> exchange(std::shared_ptr<Settings> settings, QByteArray method, QUrl url,
                                                 std::optional<QJsonObject> body, bool missingIsEmpty,
                                                 std::optional<QPointer<QObject>> owner = std::nullopt)
{
    // The provider is asked on every call, each poll of a watch included, so no token is kept here
    // between calls.
    QString token;
    try {
        if (settings->tokenProvider)
            token = co_await settings->tokenProvider();
    } catch (const std::exception &error) {
        // Whatever exception the provider throws, callers see one code for it and keep its
        // message.
        throw DocumentError(QStringLiteral("unauthenticated"), QString::fromUtf8(error.what()));
    }
    if (token.isEmpty())
        throw DocumentError(QStringLiteral("unauthenticated"), QStringLiteral("Nobody is signed in"));

    HttpCall call(method, url);
    call.header("Authorization", "Bearer " + token.toUtf8()).timeout(std::chrono::milliseconds(settings->callTimeoutMs));
    if (body)
        call.header("Content-Type", "application/json").body(QJsonDocument(*body).toJson(QJsonDocument::Compact));
    // The optional tells whether the call has an owner at all; the QPointer inside it may have
    // become null while the token was awaited.
    if (owner)
        call.owner(owner->data());
    const HttpExchange reply = co_await call.send();
    // Only a finished exchange has an HTTP status worth reading, so the other outcomes are turned
    // into errors before it is looked at.
    switch (reply.outcome) {
    case HttpExchange::Outcome::TimedOut:
        throw DocumentError(QStringLiteral("deadline-exceeded"), QStringLiteral("The document store did not answer in time"));
    case HttpExchange::Outcome::TooLarge:
        throw DocumentError(QStringLiteral("resource-exhausted"), reply.errorString);
    case HttpExchange::Outcome::NetworkError:
    case HttpExchange::Outcome::Abandoned:
        throw DocumentError(QStringLiteral("unavailable"), reply.errorString);
    case HttpExchange::Outcome::Finished:
        break;
    }
    // Reads pass missingIsEmpty and so get an empty optional. Writes do not, and their 404 goes on
    // to errorFromReply() as an error.
    if (reply.status == 404 && missingIsEmpty)
        co_return std::nullopt;
    if (reply.status != 200)
        throw errorFromReply(reply);
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw DocumentError(QStringLiteral("data-loss"), QStringLiteral("The document store's reply is not a JSON object"));
    co_return document.object();
}

// The raw fields of a document, or nothing when it does not exist.
QCoro::Task<std::optional<QJsonObject>> fetchFields(std::shared_ptr<Settings> settings, QStringList segments,
                                                    std::optional<QPointer<QObject>> owner = std::nullopt)
{
    const QUrl url = documentUrl(*settings, segments);
    auto reply = co_await exchange(settings, "GET", url, std::nullopt, true, owner);
    if (!reply)
        co_return std::nullopt;
    // A document without fields gives an empty object here, which stays distinct from the empty
    // optional of a missing document.
    co_return reply->value(QStringLiteral("fields")).toObject();
}

// Decoding can throw DocumentError "data-loss"; get() passes that on to its caller, while
// deliver() turns it into the failed signal.
DocumentSnapshot makeSnapshot(const QString &path, const std::optional<QJsonObject> &fields)
{
    DocumentSnapshot snapshot;
    snapshot.path = path;
    snapshot.exists = fields.has_value();
    if (fields)
        snapshot.data = decodeDocumentFields(*fields);
    return snapshot;
}

// Encoding happens while the arguments of exchange() are built, so a value that cannot be stored
// fails before a token is fetched or anything is sent.
QJsonObject documentBody(const DocumentData &data)
{
    return QJsonObject{{QStringLiteral("fields"), encodeDocumentFields(data)}};
}

// Polls one document from a timer. m_busy keeps reads from overlapping, m_readAgain remembers a
// write that came during a read, and m_last holds the raw fields of the last snapshot emitted.
class RestDocumentWatch : public DocumentWatch
{
public:
    RestDocumentWatch(std::shared_ptr<Settings> settings, QString path, QStringList segments)
        : m_settings(std::move(settings))
        , m_path(std::move(path))
        , m_segments(std::move(segments))
    {
        connect(&m_timer, &QTimer::timeout, this, &RestDocumentWatch::poll);
        // An interval of 0 would fire on every turn of the event loop, so 1 ms is the least.
        m_timer.start(std::max(1, m_settings->pollIntervalMs));
        // The first read waits for the event loop, which gives the caller time to connect to the
        // signals after watch() returns.
        QTimer::singleShot(0, this, &RestDocumentWatch::poll);
        m_settings->watches.insert(m_path, this);
    }
    // Removing by path and pointer leaves other watches of the same path in the list.
    ~RestDocumentWatch() override { m_settings->watches.remove(m_path, this); }

    // The document was just written: read it now rather than at the next poll. A poll
    // already under way may have read the old state, so one more follows it.
    void readAgainNow()
    {
        if (m_busy) {
            m_readAgain = true;
            return;
        }
        poll();
    }

private:
    void poll()
    {
        // A timer tick that falls into a slow read is dropped; the next tick tries again.
        if (m_busy)
            return;
        m_busy = true;
        // The read starting now comes after any write noted so far, so it also answers that
        // request.
        m_readAgain = false;
        // The task can outlive the watch, so it gets a QPointer and its own copies of the settings
        // and segments instead of a plain this.
        launchDetached(pollOnce(QPointer<RestDocumentWatch>(this), m_settings, m_segments),
                       QStringLiteral("document watch:"), lcNet());
    }

    // Nobody awaits a poll, so it catches every failure itself: one that escaped would
    // leave the watch busy and end its polling for good.
    static QCoro::Task<void> pollOnce(QPointer<RestDocumentWatch> self, std::shared_ptr<Settings> settings,
                                      QStringList segments)
    {
        std::optional<QJsonObject> fields;
        QString errorCode;
        QString errorMessage;
        bool unexpected = false;
        try {
            fields = co_await fetchFields(settings, segments, QPointer<QObject>(self.data()));
        } catch (const DocumentError &error) {
            errorCode = error.code();
            errorMessage = error.message();
        } catch (const std::exception &error) {
            unexpected = true;
            errorCode = QStringLiteral("unknown");
            errorMessage = QString::fromUtf8(error.what());
        } catch (...) {
            unexpected = true;
            errorCode = QStringLiteral("unknown");
            errorMessage = QStringLiteral("Unknown failure");
        }
        // The watch may have been destroyed during the wait; from here on its members are used, so
        // this check must come first.
        if (!self)
            co_return;
        // Cleared before any signal goes out, on success and failure alike, because poll() does
        // nothing while it is set.
        self->m_busy = false;
        // Queued rather than called, so the result in hand is reported before the next read
        // begins. The timer is bound to the watch and goes with it.
        if (self->m_readAgain)
            QTimer::singleShot(0, self.data(), &RestDocumentWatch::poll);
        // Ordinary DocumentErrors, such as a lost connection, go out only through the signal; the
        // log is kept for the unexpected kinds.
        if (unexpected)
            qCWarning(lcNet, "Document watch: a poll failed: %s", qUtf8Printable(errorMessage));
        if (!errorCode.isEmpty()) {
            // A slot may destroy the watch, so nothing of it is touched after the signal.
            emit self->failed(errorCode, errorMessage);
            co_return;
        }
        self->deliver(fields);
    }

    void deliver(const std::optional<QJsonObject> &fields)
    {
        // m_delivered lets the first result through even for a missing document, whose empty
        // optional equals the initial m_last. A failed poll leaves m_last alone, so when reads
        // succeed again with the same fields no snapshot is repeated.
        if (m_delivered && fields == m_last)
            return;
        DocumentSnapshot current;
        try {
            current = makeSnapshot(m_path, fields);
        } catch (const DocumentError &error) {
            // m_last is not updated, so fields that cannot be decoded are reported again at each
            // poll until they change.
            emit failed(error.code(), error.message());
            return;
        }
        // Recorded before the signal, since a slot may destroy the watch and the members must not
        // be written after that.
        m_delivered = true;
        m_last = fields;
        emit snapshot(current);
    }

    std::shared_ptr<Settings> m_settings;
    QString m_path;
    QStringList m_segments;
    QTimer m_timer;
    bool m_busy = false;
    bool m_readAgain = false;
    bool m_delivered = false;
    std::optional<QJsonObject> m_last;
};

// Finds watches by the exact path text they were made with. Callers reach this only after the
// write succeeded, as exchange() throws otherwise.
void readWatchesAgain(const std::shared_ptr<Settings> &settings, const QString &path)
{
    for (RestDocumentWatch *watch : settings->watches.values(path))
        watch->readAgainNow();
}

} // namespace

DocumentRestClient::DocumentRestClient(QUrl baseUrl, QString projectId, TokenProvider tokenProvider,
                                       std::chrono::milliseconds callTimeout, std::chrono::milliseconds pollInterval)
    : m_settings(std::make_shared<Settings>())
{
    m_settings->baseUrl = std::move(baseUrl);
    m_settings->projectId = std::move(projectId);
    m_settings->tokenProvider = std::move(tokenProvider);
    m_settings->callTimeoutMs = int(callTimeout.count());
    m_settings->pollIntervalMs = int(pollInterval.count());
}

// Watches and calls under way hold their own share of the settings, so they carry on after the
// client is gone.
DocumentRestClient::~DocumentRestClient() = default;

QCoro::Task<DocumentSnapshot> DocumentRestClient::get(QString path)
{
    // The local share keeps the settings alive while the coroutine is suspended; nothing after the
    // wait goes through this, which may be gone by then. The other coroutines do the same.
    auto settings = m_settings;
    const QStringList segments = pathSegments(path, true);
    const auto fields = co_await fetchFields(settings, segments);
    co_return makeSnapshot(path, fields);
}

QCoro::Task<void> DocumentRestClient::set(QString path, DocumentData data)
{
    auto settings = m_settings;
    const QUrl url = documentUrl(*settings, pathSegments(path, true));
    // Unlike in update(), there is neither a field mask nor an existence condition, so the
    // document is created or replaced whole.
    co_await exchange(settings, "PATCH", url, documentBody(data), false);
    readWatchesAgain(settings, path);
}

QCoro::Task<void> DocumentRestClient::update(QString path, DocumentData fields)
{
    auto settings = m_settings;
    const QStringList segments = pathSegments(path, true);
    if (fields.isEmpty()) {
        // A PATCH without a field mask would replace the whole document, so an update
        // of nothing only checks that the document exists.
        if (!co_await fetchFields(settings, segments))
            throw DocumentError(QStringLiteral("not-found"), QStringLiteral("No document to update: %1").arg(path));
        co_return;
    }
    QStringList query;
    // Keys "name" and "a&b" give two updateMask.fieldPaths parameters, the second with its
    // backticks and ampersand percent-encoded so that it cannot split the query.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        query.append(QStringLiteral("updateMask.fieldPaths=")
                     + QString::fromLatin1(QUrl::toPercentEncoding(fieldPath(it.key()))));
    // Without this condition a PATCH would create a missing document instead of failing.
    query.append(QStringLiteral("currentDocument.exists=true"));
    const QUrl url = documentUrl(*settings, segments, query.join(QLatin1Char('&')));
    co_await exchange(settings, "PATCH", url, documentBody(fields), false);
    readWatchesAgain(settings, path);
}

QCoro::Task<QString> DocumentRestClient::create(QString collection, DocumentData data)
{
    auto settings = m_settings;
    const QUrl url = documentUrl(*settings, pathSegments(collection, false));
    const auto reply = co_await exchange(settings, "POST", url, documentBody(data), false);
    // The reply names the new document in full: ".../documents/<collection>/<id>".
    const QString name = reply->value(QStringLiteral("name")).toString();
    const QString marker = QStringLiteral("/documents/");
    // The first match is the right one even for a collection itself called "documents", whose name
    // then stays in the path.
    const qsizetype at = name.indexOf(marker);
    const QString path = at < 0 ? QString() : name.mid(at + marker.size());
    // For the collection "notes", a name ending in "/documents/notes/x1" leaves "notes/x1": it
    // starts with "notes/" and has one slash against none, so it passes. A name without the marker
    // leaves an empty path and fails.
    if (!path.startsWith(collection + QLatin1Char('/')) || path.count(QLatin1Char('/')) != collection.count(QLatin1Char('/')) + 1)
        throw DocumentError(QStringLiteral("data-loss"), QStringLiteral("The document store did not name the new document"));
    co_return path;
}

std::unique_ptr<DocumentWatch> DocumentRestClient::watch(QString path)
{
    // The segments must be taken before path is moved into the watch.
    QStringList segments = pathSegments(path, true);
    return std::make_unique<RestDocumentWatch>(m_settings, std::move(path), std::move(segments));
}
