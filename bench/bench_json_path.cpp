// JSONPath evaluation on a model catalogue of about 1 MB, against hand-written look-ups
// of the same values. Each figure is the time of one evaluation on the calling thread;
// the catalogue is parsed once, outside the timed loops.

#include "tessel/util/json_path.h"
#include "tessel/util/jsonpath/json_path_query.h"
#include "tessel/util/jsonpath/query_parser.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A catalogue shaped like the routing service's model list, grown to about 1 MB.
const QJsonValue &catalogue()
{
    static const QJsonValue value = [] {
        QJsonArray models;
        qsizetype bytes = 0;
        for (int i = 0; bytes < 1024 * 1024; ++i) {
            const QString id = QStringLiteral("vendor%1/model-%2").arg(i % 16).arg(i);
            QJsonObject model{
                {"id", id},
                {"name", QStringLiteral("Vendor %1: Model %2").arg(i % 16).arg(i)},
                {"created", qint64(1700000000) + i},
                {"description", QString(300, u'x')},
                {"context_length", 128000},
                {"architecture",
                 QJsonObject{{"modality", "text->text"},
                             {"input_modalities", QJsonArray{"text", "image"}},
                             {"output_modalities", QJsonArray{"text"}}}},
                {"pricing", QJsonObject{{"prompt", "0.000003"}, {"completion", "0.000015"}}},
                {"top_provider", QJsonObject{{"context_length", 128000}, {"is_moderated", true}}},
                {"supported_parameters", QJsonArray{"temperature", "top_p", "max_tokens"}},
            };
            bytes += QJsonDocument(model).toJson(QJsonDocument::Compact).size();
            models.append(model);
        }
        return QJsonValue(QJsonObject{{"data", models}});
    }();
    return value;
}

void collectIds(const QJsonValue &node, QList<QJsonValue> &out)
{
    if (node.isObject()) {
        const QJsonObject object = node.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it.key() == QLatin1String("id"))
                out.append(it.value());
            collectIds(it.value(), out);
        }
    } else if (node.isArray()) {
        for (const QJsonValue &item : node.toArray())
            collectIds(item, out);
    }
}

// Kept out of line so that callgrind can count its instructions per call.
[[gnu::noinline]] QJsonValue handLookupFirstId(const QJsonValue &json)
{
    return json.toObject().value(QLatin1String("data")).toArray().at(0).toObject().value(QLatin1String("id"));
}

void handFirstId(benchmark::State &state)
{
    const QJsonValue &json = catalogue();
    for (auto _ : state) {
        QJsonValue id = handLookupFirstId(json);
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(handFirstId);

// The form the catalogue reads, as it reads it: through getJsonField and its cache of
// compiled queries.
void getJsonFieldFirstId(benchmark::State &state)
{
    const QJsonValue &json = catalogue();
    const QString path = QStringLiteral("$.data[0].id");
    for (auto _ : state) {
        std::optional<QJsonValue> id = getJsonField(json, path);
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(getJsonFieldFirstId);

void queryFirstIdCompiled(benchmark::State &state)
{
    const QJsonValue &json = catalogue();
    const auto query = JsonPath::CompiledQuery::compile(QStringLiteral("$.data[0].id"));
    for (auto _ : state) {
        std::optional<QJsonValue> id = query->evaluateSingular(json);
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(queryFirstIdCompiled);

// Parsing alone, with no cache: what a query text costs the first time it is read.
void parseFirstIdQuery(benchmark::State &state)
{
    const QString path = QStringLiteral("$.data[0].id");
    for (auto _ : state) {
        auto query = JsonPath::parseQuery(path);
        benchmark::DoNotOptimize(query);
    }
}
BENCHMARK(parseFirstIdQuery);

void handAllIds(benchmark::State &state)
{
    const QJsonValue &json = catalogue();
    for (auto _ : state) {
        QList<QJsonValue> ids;
        collectIds(json, ids);
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(handAllIds)->Unit(benchmark::kMicrosecond);

void queryAllIds(benchmark::State &state)
{
    const QJsonValue &json = catalogue();
    const auto query = JsonPath::CompiledQuery::compile(QStringLiteral("$..id"));
    for (auto _ : state) {
        QList<QJsonValue> ids = query->evaluate(json);
        benchmark::DoNotOptimize(ids);
    }
    state.counters["matches"] = double(query->evaluate(json).size());
}
BENCHMARK(queryAllIds)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
