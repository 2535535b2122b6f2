#include "json_path.h"

#include "jsonpath/json_path_query.h"
#include "log_categories.h"

#include <QJsonArray>
#include <QList>

namespace {

// The result rules on top of the node list: one match is its value (a lone null reads
// as absent), several are a list in match order.
std::optional<QJsonValue> singleMatch(const QJsonValue &match, bool asList)
{
    if (match.isNull())
        return std::nullopt;
    if (asList && !match.isArray())
        return QJsonValue(QJsonArray{match});
    return match;
}

} // namespace

std::optional<QJsonValue> getJsonField(const QJsonValue &json, const QString &path, bool asList)
{
    if (json.isUndefined())
        return std::nullopt;
    QString error;
    const auto query = JsonPath::CompiledQuery::compile(path, &error);
    if (!query) {
        qCWarning(lcUi).noquote() << "getJsonField: unreadable path" << path << QStringLiteral("(%1)").arg(error);
        return std::nullopt;
    }
    if (query->isSingular()) {
        const std::optional<QJsonValue> match = query->evaluateSingular(json);
        return match ? singleMatch(*match, asList) : std::nullopt;
    }
    const QList<QJsonValue> matches = query->evaluate(json);
    if (matches.isEmpty())
        return std::nullopt;
    if (matches.size() == 1)
        return singleMatch(matches.constFirst(), asList);
    QJsonArray list;
    for (const QJsonValue &match : matches)
        list.append(match);
    return QJsonValue(list);
}
