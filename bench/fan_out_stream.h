#pragma once

// The event stream that each model of the fan-out benchmark sends: about 50 KB of prose
// with a small table, as chunks of about 40 characters of content that name their
// provider, then usage and "[DONE]". bench_event_stream reads the same stream.
#include "fakecloud/model_routing_service.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace fan_out_stream {

constexpr int kAnswerBytes = 50 * 1024;

// The content chunks.
inline QByteArray answerEvents()
{
    namespace sse = fakecloud::sse;
    QString answer = QStringLiteral("## Comparison\n\n| Option | Cost |\n|---|---|\n| A | 10 |\n| B | 12 |\n\n");
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog, then rests a while. ");
    while (answer.size() < kAnswerBytes)
        answer += sentence;
    QByteArray events;
    for (qsizetype i = 0; i < answer.size(); i += 40) {
        QJsonObject chunk = sse::contentChunk(answer.mid(i, 40));
        chunk.insert(QStringLiteral("provider"), QStringLiteral("Bench"));
        events += sse::event(chunk);
    }
    return events;
}

// What follows the content: the usage chunk and "[DONE]".
inline QByteArray closingEvents()
{
    namespace sse = fakecloud::sse;
    return sse::event(sse::usageChunk(1000, 12000, 0.01)) + sse::done();
}

} // namespace fan_out_stream
