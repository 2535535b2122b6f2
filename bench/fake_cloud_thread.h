#pragma once

// The fake model-routing service of the end-to-end benchmarks, on a thread of its own so
// that its work does not count as the interface thread's. Every model of models() streams
// the 50 KB answer of fan_out_stream.h as fast as the socket allows; "paced-" models send
// it over about 1.3 s, and kHeldModel holds its final events back for kHoldLastMs.
#include "fakecloud/fake_cloud_server.h"
#include "fakecloud/model_routing_service.h"
#include "fan_out_stream.h"
#include "model_routing_settings.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>

namespace bench_cloud {

using fakecloud::HttpRequest;
using fakecloud::ReplyScript;

inline constexpr int kModels = 16;
inline constexpr int kHoldLastMs = 150;
inline constexpr int kPaceMs = 25; // about 50 pieces of 4 KB: 1.3 s per answer
inline const QString kHeldModel = QStringLiteral("held/model");

// The stream in pieces of about 4 KB, each written paceMs after the last (0: as soon as
// the last has gone out); with holdLastMs the final events wait that long.
inline ReplyScript answerScript(const QByteArray &events, int paceMs, int holdLastMs)
{
    ReplyScript script;
    script.head(200, {{"Content-Type", "text/event-stream"}, {"Transfer-Encoding", "chunked"}});
    for (qsizetype i = 0; i < events.size(); i += 4096)
        script.chunk(events.mid(i, 4096)).wait(paceMs);
    if (holdLastMs > 0)
        script.wait(holdLastMs);
    script.chunk(fan_out_stream::closingEvents());
    return script.endChunks();
}

inline QStringList models(int count, bool paced = false)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(QStringLiteral("%1vendor%2/model").arg(paced ? QStringLiteral("paced-") : QString()).arg(i));
    return ids;
}

// The fake cloud on a thread of its own.
class CloudThread
{
public:
    CloudThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        onServer([this] {
            m_server = new fakecloud::FakeCloudServer;
            auto routing = std::make_shared<fakecloud::ModelRoutingService>();
            // Built once: the server's own work per request stays small, as it is one
            // thread serving every stream.
            const QByteArray events = fan_out_stream::answerEvents();
            const ReplyScript fast = answerScript(events, 0, 0);
            const ReplyScript paced = answerScript(events, kPaceMs, 0);
            const ReplyScript held = answerScript(events, 0, kHoldLastMs);
            for (const QString &id : models(kModels)) {
                routing->setScenario(id, [fast](const HttpRequest &) { return fast; });
                routing->setScenario(QStringLiteral("paced-") + id, [paced](const HttpRequest &) { return paced; });
            }
            routing->setScenario(kHeldModel, [held](const HttpRequest &) { return held; });
            m_server->mount(fakecloud::ModelRoutingService::defaultPrefix(), routing);
            m_server->listen();
        });
        modelRoutingSettings() = {QUrl(m_server->origin() + fakecloud::ModelRoutingService::defaultPrefix()),
                                  QStringLiteral("http://127.0.0.1/orvane")};
    }
    ~CloudThread()
    {
        onServer([this] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
        modelRoutingSettings() = {};
    }

    int takePeak()
    {
        int peak = 0;
        onServer([this, &peak] {
            peak = m_server->peakOpenRequests();
            m_server->clearRecords();
        });
        return peak;
    }
    // Calls back on the main thread when a request reaches the server.
    void onRequest(std::function<void()> callback)
    {
        onServer([this, callback] {
            QObject::disconnect(m_server, &fakecloud::FakeCloudServer::requestReceived, nullptr, nullptr);
            if (callback)
                QObject::connect(m_server, &fakecloud::FakeCloudServer::requestReceived, qApp, callback,
                                 Qt::QueuedConnection);
        });
    }

private:
    void onServer(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_context;
    fakecloud::FakeCloudServer *m_server = nullptr;
};

} // namespace bench_cloud
