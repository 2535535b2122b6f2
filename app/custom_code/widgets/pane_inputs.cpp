/*
 * Copies the fields an answer pane shows out of the pane's JSON into a plain struct, whose values
 * can then be compared as a whole.
 */
#include "pane_inputs.h"

#include "tessel/util/json_path.h"
#include "tessel/util/json_text.h"

#include <QJsonArray>

namespace {

QString textAt(const QJsonObject &pane, const QString &key)
{
    const std::optional<QJsonValue> value = getJsonField(pane, QStringLiteral("$.") + key);
    return value ? jsonTextOrEmpty(*value) : QString();
}

QStringList listAt(const QJsonObject &pane, const QString &key)
{
    const std::optional<QJsonValue> value = getJsonField(pane, QStringLiteral("$.") + key, true);
    QStringList texts;
    if (!value)
        return texts;
    // toArray() gives an empty array for anything that is no array, so wrapping a single value is
    // left to the getJsonField call above with its true argument.
    const QJsonArray elements = value->toArray();
    texts.reserve(elements.size());
    // Every element adds one entry, even an empty one, so positions match the JSON array.
    for (const QJsonValue &element : elements)
        texts.append(jsonTextOrEmpty(element));
    return texts;
}

} // namespace

// A field added to the struct must be read here too, or it stays empty.
PaneInputs PaneInputs::fromPane(const QJsonObject &pane)
{
    PaneInputs inputs;
    inputs.model = textAt(pane, QStringLiteral("model"));
    inputs.status = textAt(pane, QStringLiteral("status"));
    inputs.responseType = textAt(pane, QStringLiteral("responseType"));
    inputs.videoUrl = textAt(pane, QStringLiteral("videoUrl"));
    inputs.name = textAt(pane, QStringLiteral("name"));
    inputs.question = textAt(pane, QStringLiteral("question"));
    inputs.exchanges = listAt(pane, QStringLiteral("exchanges"));
    inputs.docPath = textAt(pane, QStringLiteral("docPath"));
    inputs.docName = textAt(pane, QStringLiteral("docName"));
    inputs.exchangeMedia = listAt(pane, QStringLiteral("exchangeMedia"));
    inputs.exchangeTypes = listAt(pane, QStringLiteral("exchangeTypes"));
    inputs.saveError = textAt(pane, QStringLiteral("saveError"));
    return inputs;
}
