// Throughput of the event-stream parser over a recorded-style stream of small deltas,
// fed in pieces of 1-4 KB, against decoding the same JSON payloads alone (the floor).
#include "custom_code/actions/prompt_engine/event_stream_parser.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>

#include <benchmark/benchmark.h>

#include <random>

using namespace PromptEngine;

namespace {

struct Recording
{
    QByteArray stream;
    QList<QByteArray> payloads; // the JSON texts of the data lines
    QList<qsizetype> pieceSizes;
};

// About `megabytes` MB of events as a routing service sends them: one word per delta,
// the usual bookkeeping fields, a keep-alive comment now and then, usage and "[DONE]".
const Recording &recording(int megabytes)
{
    static std::map<int, Recording> cache;
    Recording &recording = cache[megabytes];
    if (!recording.stream.isEmpty())
        return recording;
    static const char *const words[] = {"The ", "answer ", "is ", "forty-two, ", "señor ", "— ", "naïve ",
                                        "résumé ", "مرحبا ", "数据 ", "🙂 ", "\\\"quoted\\\" ", "line\\n"};
    std::mt19937 random(7);
    const qsizetype target = qsizetype(megabytes) * 1024 * 1024;
    recording.stream.reserve(target + 4096);
    for (int i = 0; recording.stream.size() < target; ++i) {
        if (i % 50 == 0)
            recording.stream += ": keep-alive\n\n";
        QByteArray payload = R"({"id":"gen-1718000000-abcdefghij","provider":"Provider","model":"vendor/model-1",)"
                             R"("object":"chat.completion.chunk","created":1718000000,"choices":[{"index":0,)"
                             R"("delta":{"role":"assistant","content":")";
        payload += words[random() % std::size(words)];
        payload += R"("},"finish_reason":null,"native_finish_reason":null,"logprobs":null}]})";
        recording.stream += "data: " + payload + "\n\n";
        recording.payloads.append(payload);
    }
    const QByteArray usage = R"({"id":"gen-1","choices":[{"index":0,"delta":{"content":""}}],)"
                             R"("usage":{"prompt_tokens":10,"completion_tokens":99999,"cost":0.01}})";
    recording.stream += "data: " + usage + "\n\ndata: [DONE]\n\n";
    recording.payloads.append(usage);
    std::uniform_int_distribution<qsizetype> size(1024, 4096);
    for (qsizetype fed = 0; fed < recording.stream.size(); fed += recording.pieceSizes.last())
        recording.pieceSizes.append(size(random));
    return recording;
}

void BM_Parser(benchmark::State &state)
{
    const Recording &input = recording(int(state.range(0)));
    for (auto _ : state) {
        EventStreamParser parser;
        QByteArrayView rest(input.stream);
        for (qsizetype piece : input.pieceSizes) {
            const qsizetype n = std::min(piece, rest.size());
            parser.feed(rest.first(n));
            rest = rest.sliced(n);
        }
        parser.finish();
        if (parser.result().error || parser.malformed() || !parser.result().usage)
            state.SkipWithError("the stream did not parse");
        benchmark::DoNotOptimize(parser.result().text.size());
    }
    state.SetBytesProcessed(state.iterations() * input.stream.size());
}

void BM_JsonFloor(benchmark::State &state)
{
    const Recording &input = recording(int(state.range(0)));
    for (auto _ : state) {
        for (const QByteArray &payload : input.payloads) {
            QJsonDocument document = QJsonDocument::fromJson(payload);
            benchmark::DoNotOptimize(document);
        }
    }
    state.SetBytesProcessed(state.iterations() * input.stream.size());
}

} // namespace

BENCHMARK(BM_JsonFloor)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Parser)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_MAIN();
