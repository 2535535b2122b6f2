#include "json_path.h"

#include "log_categories.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace {

struct PathStep
{
    enum Kind { Name, Index, Wildcard } kind;
    QString name;
    qint64 index = 0;
};

// Parses "$" and its steps; nullopt for a path it cannot read.
std::optional<QList<PathStep>> parsePath(const QString &path)
{
    QList<PathStep> steps;
    qsizetype i = 0;
    const qsizetype n = path.size();
    auto skipSpaces = [&] {
        while (i < n && path.at(i).isSpace())
            ++i;
    };
    skipSpaces();
    if (i >= n || path.at(i) != QLatin1Char('$'))
        return std::nullopt;
    ++i;
    while (true) {
        skipSpaces();
        if (i >= n)
            return steps;
        const QChar c = path.at(i);
        if (c == QLatin1Char('.')) {
            ++i;
            if (i < n && path.at(i) == QLatin1Char('*')) {
                ++i;
                steps.append({PathStep::Wildcard, {}, 0});
                continue;
            }
            const qsizetype start = i;
            while (i < n && path.at(i) != QLatin1Char('.') && path.at(i) != QLatin1Char('[')
                   && !path.at(i).isSpace())
                ++i;
            if (i == start)
                return std::nullopt; // ".." or a trailing "."
            steps.append({PathStep::Name, path.mid(start, i - start), 0});
        } else if (c == QLatin1Char('[')) {
            ++i;
            skipSpaces();
            if (i >= n)
                return std::nullopt;
            const QChar open = path.at(i);
            if (open == QLatin1Char('\'') || open == QLatin1Char('"')) {
                ++i;
                QString name;
                while (i < n && path.at(i) != open) {
                    if (path.at(i) == QLatin1Char('\\') && i + 1 < n)
                        ++i;
                    name.append(path.at(i++));
                }
                if (i >= n)
                    return std::nullopt;
                ++i; // closing quote
                steps.append({PathStep::Name, name, 0});
            } else if (open == QLatin1Char('*')) {
                ++i;
                steps.append({PathStep::Wildcard, {}, 0});
            } else {
                const qsizetype start = i;
                if (path.at(i) == QLatin1Char('-'))
                    ++i;
                while (i < n && path.at(i).isDigit() && path.at(i).unicode() < 128)
                    ++i;
                bool ok = false;
                const qint64 index = path.mid(start, i - start).toLongLong(&ok);
                if (!ok)
                    return std::nullopt;
                steps.append({PathStep::Index, {}, index});
            }
            skipSpaces();
            if (i >= n || path.at(i) != QLatin1Char(']'))
                return std::nullopt;
            ++i;
        } else {
            return std::nullopt;
        }
    }
}

void applyStep(const PathStep &step, const QJsonValue &node, QList<QJsonValue> &out)
{
    switch (step.kind) {
    case PathStep::Name:
        if (node.isObject()) {
            const QJsonObject object = node.toObject();
            const auto it = object.constFind(step.name);
            if (it != object.constEnd())
                out.append(it.value());
        }
        break;
    case PathStep::Index:
        if (node.isArray()) {
            const QJsonArray array = node.toArray();
            const qint64 index = step.index < 0 ? array.size() + step.index : step.index;
            if (index >= 0 && index < array.size())
                out.append(array.at(index));
        }
        break;
    case PathStep::Wildcard:
        if (node.isObject()) {
            const QJsonObject object = node.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it)
                out.append(it.value());
        } else if (node.isArray()) {
            const QJsonArray array = node.toArray();
            for (const QJsonValue &item : array)
                out.append(item);
        }
        break;
    }
}

} // namespace

std::optional<QJsonValue> getJsonField(const QJsonValue &json, const QString &path, bool asList)
{
    if (json.isUndefined())
        return std::nullopt;
    const auto steps = parsePath(path);
    if (!steps) {
        qCWarning(lcUi).noquote() << "getJsonField: unreadable path" << path;
        return std::nullopt;
    }
    QList<QJsonValue> nodes{json};
    for (const PathStep &step : *steps) {
        QList<QJsonValue> next;
        for (const QJsonValue &node : std::as_const(nodes))
            applyStep(step, node, next);
        nodes = std::move(next);
        if (nodes.isEmpty())
            return std::nullopt;
    }
    if (nodes.size() == 1) {
        const QJsonValue &match = nodes.constFirst();
        if (match.isNull())
            return std::nullopt;
        if (asList && !match.isArray())
            return QJsonValue(QJsonArray{match});
        return match;
    }
    QJsonArray matches;
    for (const QJsonValue &node : std::as_const(nodes))
        matches.append(node);
    return QJsonValue(matches);
}
