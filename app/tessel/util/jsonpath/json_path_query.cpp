#include "json_path_query.h"

#include "query_evaluator.h"
#include "query_parser.h"
#include "query_scanner.h"

#include <QHash>

namespace JsonPath {

namespace {

constexpr qsizetype kCacheSize = 256;

struct CacheEntry
{
    std::shared_ptr<const CompiledQuery> query;
    QString error;
};

} // namespace

CompiledQuery::CompiledQuery(std::unique_ptr<Query> query)
    : m_query(std::move(query))
    , m_singular(m_query->isSingular())
{
}

CompiledQuery::~CompiledQuery() = default;

std::shared_ptr<const CompiledQuery> CompiledQuery::compile(const QString &text, QString *error)
{
    // Paths are a handful of fixed texts, so starting over when the cache is full keeps
    // it bounded without bookkeeping; the app reads JSON on one thread, so each thread
    // has its own cache and needs no lock.
    thread_local QHash<QString, CacheEntry> cache;
    auto known = cache.constFind(text);
    if (known == cache.constEnd()) {
        if (cache.size() >= kCacheSize)
            cache.clear();
        CacheEntry entry;
        try {
            entry.query.reset(new CompiledQuery(parseQuery(text)));
        } catch (const QueryError &e) {
            entry.error = QString::fromStdString(e.what());
        }
        known = cache.insert(text, entry);
    }
    if (error)
        *error = known->error;
    return known->query;
}

QList<QJsonValue> CompiledQuery::evaluate(const QJsonValue &root) const
{
    return QueryEvaluator(root).select(*m_query, root);
}

std::optional<QJsonValue> CompiledQuery::evaluateSingular(const QJsonValue &root) const
{
    Q_ASSERT(m_singular);
    return selectSingular(*m_query, root);
}

} // namespace JsonPath
