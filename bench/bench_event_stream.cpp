// Throughput of the event-stream parser against decoding the same JSON payloads alone
// with QJsonDocument (the floor), over two streams:
//   <name>/fan_out     the stream of bench_fan_out (1,282 chunks of about 40 characters of
//                      content naming their provider, usage, "[DONE]") in 4 KB pieces
//   <name>/long_<n>MB  about n MB of one-word deltas with the usual bookkeeping fields,
//                      keep-alive comments, usage and "[DONE]", in pieces of 1-4 KB
// BM_TargetedFloor is the least a reader can do with a payload: find the content, the
// provider, the usage and the error by their keys, without checking the JSON.
// For instruction counts, run under callgrind with collection inside one pass, e.g.
// --toggle-collect='*readStream*' --toggle-collect='*decodePayloads*'
// --toggle-collect='*findFields*', and divide by the calls.
#include "custom_code/actions/prompt_engine/event_stream_parser.h"
#include "fan_out_stream.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string_view>

using namespace PromptEngine;

namespace {

struct Recording
{
    QByteArray stream;
    QList<QByteArray> payloads; // the JSON texts of the data lines
    QList<qsizetype> pieceSizes;
};

// The data lines' JSON texts of a stream whose lines end at "\n".
QList<QByteArray> payloadsOf(const QByteArray &stream)
{
    QList<QByteArray> payloads;
    for (const QByteArray &line : stream.split('\n')) {
        if (line.startsWith("data: {"))
            payloads.append(line.mid(6));
    }
    return payloads;
}

const Recording &fanOutRecording()
{
    static const Recording recording = [] {
        Recording made;
        made.stream = fan_out_stream::answerEvents() + fan_out_stream::closingEvents();
        made.payloads = payloadsOf(made.stream);
        for (qsizetype fed = 0; fed < made.stream.size(); fed += 4096)
            made.pieceSizes.append(4096);
        return made;
    }();
    return recording;
}

// About `megabytes` MB of events as a routing service sends them: one word per delta,
// the usual bookkeeping fields, a keep-alive comment now and then, usage and "[DONE]".
template<int megabytes>
const Recording &longRecording()
{
    static Recording recording;
    if (!recording.stream.isEmpty())
        return recording;
    static const char *const words[] = {"The ",  "answer ",         "is ",     "forty-two, ", "señor ",
                                        "— ",    "naïve ",          "résumé ", "مرحبا ",      "数据 ",
                                        "🙂 ", "\\\"quoted\\\" ", "line\\n"};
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

__attribute__((noinline)) qsizetype readStream(const Recording &input)
{
    EventStreamParser parser;
    QByteArrayView rest(input.stream);
    for (qsizetype piece : input.pieceSizes) {
        const qsizetype n = std::min(piece, rest.size());
        parser.feed(rest.first(n));
        rest = rest.sliced(n);
    }
    parser.finish();
    if (parser.result().error || parser.malformed() || !parser.result().usage)
        return -1;
    return parser.result().text.size();
}

__attribute__((noinline)) void decodePayloads(const Recording &input)
{
    for (const QByteArray &payload : input.payloads) {
        QJsonDocument document = QJsonDocument::fromJson(payload);
        benchmark::DoNotOptimize(document);
    }
}

// The JSON string value after `"key":`, escapes left as they are; empty when absent.
QByteArrayView stringAfter(QByteArrayView payload, std::string_view key)
{
    const char *const end = payload.data() + payload.size();
    const auto *at = static_cast<const char *>(memmem(payload.data(), payload.size(), key.data(), key.size()));
    if (!at || end - at <= qsizetype(key.size()) || at[key.size()] != '"')
        return {};
    const char *const start = at + key.size() + 1;
    const char *p = start;
    while (p < end && *p != '"')
        p += *p == '\\' ? 2 : 1;
    return QByteArrayView(start, std::min(p, end) - start);
}

bool holds(QByteArrayView payload, std::string_view key)
{
    return memmem(payload.data(), payload.size(), key.data(), key.size());
}

__attribute__((noinline)) qsizetype findFields(const Recording &input)
{
    QString text;
    QString provider;
    qsizetype found = 0;
    for (const QByteArray &payload : input.payloads) {
        text += QString::fromUtf8(stringAfter(payload, "\"content\":"));
        if (provider.isEmpty())
            provider = QString::fromUtf8(stringAfter(payload, "\"provider\":"));
        found += holds(payload, "\"usage\":{") + holds(payload, "\"error\":{");
    }
    return text.size() + provider.size() + found;
}

void BM_Parser(benchmark::State &state, const Recording &(*recording)())
{
    const Recording &input = recording();
    for (auto _ : state) {
        const qsizetype read = readStream(input);
        if (read < 0)
            state.SkipWithError("the stream did not parse");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * input.stream.size());
}

void BM_JsonFloor(benchmark::State &state, const Recording &(*recording)())
{
    const Recording &input = recording();
    for (auto _ : state)
        decodePayloads(input);
    state.SetBytesProcessed(state.iterations() * input.stream.size());
}

void BM_TargetedFloor(benchmark::State &state, const Recording &(*recording)())
{
    const Recording &input = recording();
    for (auto _ : state)
        benchmark::DoNotOptimize(findFields(input));
    state.SetBytesProcessed(state.iterations() * input.stream.size());
}

} // namespace

BENCHMARK_CAPTURE(BM_JsonFloor, fan_out, fanOutRecording)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK_CAPTURE(BM_TargetedFloor, fan_out, fanOutRecording)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK_CAPTURE(BM_Parser, fan_out, fanOutRecording)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK_CAPTURE(BM_JsonFloor, long_10MB, longRecording<10>)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_TargetedFloor, long_10MB, longRecording<10>)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Parser, long_10MB, longRecording<10>)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_JsonFloor, long_100MB, longRecording<100>)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Parser, long_100MB, longRecording<100>)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_MAIN();
