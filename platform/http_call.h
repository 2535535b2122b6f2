#pragma once

#include "task_end.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

class HttpManagerPool;
class QNetworkAccessManager;
class QNetworkReply;

// What a reply may make us hold: a whole buffered reply, and the body of a reply whose
// status is not 2xx (the rest of such a body is dropped; its status still decides).
inline constexpr qint64 kMaxReplyBytes = 32 * 1024 * 1024;
inline constexpr qint64 kMaxErrorBodyBytes = 64 * 1024;

// The outcome of one buffered HTTP exchange. A reply with any status (also 3xx, 4xx,
// 5xx) is Finished; no redirect is ever followed. `status` is also kept when the
// headers came but the body did not (TimedOut, TooLarge).
struct HttpExchange
{
    enum class Outcome { Finished, TimedOut, NetworkError, TooLarge, Abandoned };
    Outcome outcome = Outcome::NetworkError;
    int status = 0;
    QByteArray body; // a non-2xx body holds at most kMaxErrorBodyBytes
    QByteArray contentType;
    QString errorString; // the reason when no whole reply arrived

    bool ok() const { return outcome == Outcome::Finished && status >= 200 && status < 300; }
};

class HttpStream;

// The one way this program makes an HTTP request. Chain what the request needs, then
// send() it whole or openStream() it:
//     co_await HttpCall("POST", url).header("Content-Type", "application/json").body(json)
//         .timeout(30s).owner(this).send();
// A request runs on a network manager that no more than five other requests use at once
// (a manager runs only six requests per host at once and queues the rest), so that all of
// a prompt's model requests to one host are in flight at once; managers are kept for the
// next requests of their thread, with their network thread and open connections. A
// request follows no redirect, keeps no cookies, uses no cache, and goes only to https
// addresses or plain http on this machine.
class HttpCall
{
public:
    HttpCall(QByteArray method, QUrl url);

    HttpCall &header(const QByteArray &name, const QByteArray &value);
    HttpCall &body(QByteArray bytes);
    // The body as the concatenation of these pieces. A large body is sent from the pieces
    // themselves, so a piece that many requests share is never copied for one of them.
    HttpCall &body(QByteArrayList pieces);
    // send(): the whole exchange. openStream(): the first deadline of the stream.
    HttpCall &timeout(std::chrono::milliseconds timeout);
    // The request is abandoned (aborted; send() gives Abandoned) when `owner` is destroyed,
    // and its waiter resumes at once, inside the owner's destruction, so that a coroutine
    // tied to an owner ends with it. The owner is a QObject other than a widget: a widget's
    // QPointers are still set while its destroyed() runs. Every request is abandoned in
    // the same way when the tasks of its thread end (task_end.h).
    HttpCall &owner(QObject *owner);

    // The requests of the calling thread that have not ended yet. A test waits for none
    // before it stops the services it talks to.
    static int requestsInFlight();
    // Destroys the network managers of the calling thread, with their own threads, their
    // open connections and any reply still open; the next request of the thread makes new
    // ones. A thread other than the interface thread calls it at its end, once its tasks
    // have ended (task_end.h), while the application object is there.
    static void dropManagersOfThisThread();

    const QUrl &url() const { return m_url; }
    std::chrono::milliseconds timeoutLength() const { return m_timeout; }

    // Sends the request and reads the whole reply within the time-out. A 2xx reply over
    // kMaxReplyBytes gives TooLarge; an address that is not permitted gives NetworkError.
    QCoro::Task<HttpExchange> send() const;
    // Sends the request and gives its reply to read as it arrives. Throws
    // std::invalid_argument for an address that is not permitted.
    std::unique_ptr<HttpStream> openStream() const;

private:
    friend class HttpStream;

    QByteArray m_method;
    QUrl m_url;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArrayList m_body;
    std::chrono::milliseconds m_timeout{30000};
    QPointer<QObject> m_owner;
    bool m_hasOwner = false;
};

// A reply being read as it arrives. Its destruction ends the request.
class HttpStream : public QObject
{
public:
    ~HttpStream() override;

    // Waits until the reply has news (headers, bytes, its end), the deadline passes or the
    // owner is gone; at once when any of these came since the last wait. The waiting
    // coroutine is resumed from the event loop, never from inside a signal of the reply;
    // only the owner's end resumes it at once.
    struct Awaiter
    {
        HttpStream *stream;
        bool await_ready() const noexcept { return stream->m_pending; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { stream->m_waiter = handle; }
        void await_resume() const noexcept { stream->m_pending = false; }
    };
    Awaiter news() { return Awaiter{this}; }

    void restartDeadline(std::chrono::milliseconds timeout);
    bool timedOut() const { return m_timedOut; }
    bool abandoned() const { return m_abandoned; }

    // The HTTP status, once the headers are in.
    std::optional<int> status() const;
    QByteArray rawHeader(const QByteArray &name) const;
    qint64 bytesAvailable() const;
    QByteArray read(qint64 maxBytes);
    QByteArray readAll();
    bool isFinished() const;
    // After the end: whether the whole body came (no broken connection, and as many
    // bytes as a declared length promised).
    bool complete(qint64 receivedBytes) const;
    // Why the reply broke off, for a log or an error message.
    QString failureText() const;
    void abort();

private:
    friend class HttpCall;
    explicit HttpStream(const HttpCall &call);
    void wake();
    void resumeWaiter();

    QPointer<HttpManagerPool> m_pool;          // the managers of this stream's thread
    QPointer<QNetworkAccessManager> m_manager; // lent by m_pool while the stream lives
    QNetworkReply *m_reply = nullptr;
    QTimer m_deadline;
    std::optional<TaskEndWatch> m_end;
    std::coroutine_handle<> m_waiter;
    bool m_pending = false;
    bool m_timedOut = false;
    bool m_abandoned = false;
    bool m_resumeQueued = false;
};
