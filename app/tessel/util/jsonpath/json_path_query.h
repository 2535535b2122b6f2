#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace JsonPath {

struct Query;

// A JSONPath query (RFC 9535) compiled once. compile() keeps the last few hundred query
// texts of this thread, so a path read again costs a hash look-up, not a parse.
class CompiledQuery
{
public:
    // nullptr for an invalid query; `error` then says why.
    static std::shared_ptr<const CompiledQuery> compile(const QString &text, QString *error = nullptr);
    ~CompiledQuery();

    // The selected values in the RFC's order (the nodelist without its locations).
    QList<QJsonValue> evaluate(const QJsonValue &root) const;

    // A singular query selects at most one node and is evaluated without building a list.
    bool isSingular() const { return m_singular; }
    std::optional<QJsonValue> evaluateSingular(const QJsonValue &root) const;

private:
    explicit CompiledQuery(std::unique_ptr<Query> query);
    std::unique_ptr<Query> m_query;
    bool m_singular = false;
};

} // namespace JsonPath
