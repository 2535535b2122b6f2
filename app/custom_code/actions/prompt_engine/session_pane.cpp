/*
 * Builds the answer panes of a prompt run, stores them as JSON maps in TsAppState and patches them
 * as answers arrive. A run takes a generation from advanceRunGeneration, builds its panes with
 * thinkingPane and carriedOverPane and hands them to showRunPanes, which sets their width and
 * publishes them. Later patchSession calls bring that generation along, so a run that has been
 * overtaken can no longer change the panes of its successor. SessionPane converts between the maps
 * and typed fields, reading unknown text as a default instead of failing.
 */
#include "session_pane.h"

#include "app_state.h"

#include <QJsonArray>
#include <algorithm>

namespace PromptEngine {

QString toText(PaneStatus status)
{
    switch (status) {
    case PaneStatus::Thinking:
        return QStringLiteral("thinking");
    case PaneStatus::Done:
        return QStringLiteral("done");
    case PaneStatus::Error:
        return QStringLiteral("error");
    }
    return QStringLiteral("done");
}

QString toText(ResponseType type)
{
    switch (type) {
    case ResponseType::Text:
        return QStringLiteral("text");
    case ResponseType::Image:
        return QStringLiteral("image");
    case ResponseType::Audio:
        return QStringLiteral("audio");
    case ResponseType::Error:
        return QStringLiteral("error");
    }
    return QStringLiteral("text");
}

QString toText(PrivacyStatus status)
{
    return status == PrivacyStatus::Safe ? QStringLiteral("safe") : QStringLiteral("not_safe");
}

PaneStatus paneStatusFromText(const QString &text)
{
    if (text == QLatin1String("thinking"))
        return PaneStatus::Thinking;
    if (text == QLatin1String("error"))
        return PaneStatus::Error;
    return PaneStatus::Done;
}

PrivacyStatus privacyStatusFromText(const QString &text)
{
    // Only the exact text counts, so a missing key, which reads as empty text, gives NotSafe.
    return text == QLatin1String("safe") ? PrivacyStatus::Safe : PrivacyStatus::NotSafe;
}

PrivacyStatus privacyStatusOf(const QString &modelId, const QStringList &zdrModelIds)
{
    return zdrModelIds.contains(modelId) ? PrivacyStatus::Safe : PrivacyStatus::NotSafe;
}

namespace {

QStringList stringListOf(const QJsonValue &value)
{
    QStringList list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    // An item that is not a string becomes an empty text instead of being dropped, so the parallel
    // lists keep their indexes in step.
    for (const QJsonValue &item : array)
        list.append(item.toString());
    return list;
}

} // namespace

QJsonObject SessionPane::toJson() const
{
    namespace K = SessionPaneKey;
    QJsonObject pane{
        {K::model, model},
        {K::name, name},
        {K::question, question},
        {K::turns, turns},
        {K::exchanges, QJsonArray::fromStringList(exchanges)},
        {K::exchangeMedia, QJsonArray::fromStringList(exchangeMedia)},
        {K::exchangeTypes, QJsonArray::fromStringList(exchangeTypes)},
        {K::windowWidth, windowWidth},
        {K::modelVariant, modelVariant},
        {K::message, message},
        {K::status, toText(status)},
        {K::responseType, toText(responseType)},
        {K::privacyStatus, toText(privacyStatus)},
        {K::createdAt, createdAt},
        {K::mediaUrl, mediaUrl},
        {K::videoUrl, videoUrl},
        {K::audioUrl, audioUrl},
    };
    // An unset optional leaves the key out, while a set but empty one writes an empty text;
    // fromJson keeps the two apart by testing for the key.
    if (docPath)
        pane.insert(K::docPath, *docPath);
    if (docName)
        pane.insert(K::docName, *docName);
    return pane;
}

// Keys without a field here, such as saveError, do not survive a trip through fromJson and toJson.
SessionPane SessionPane::fromJson(const QJsonObject &json)
{
    namespace K = SessionPaneKey;
    SessionPane pane;
    pane.model = json.value(K::model).toString();
    pane.name = json.value(K::name).toString();
    pane.question = json.value(K::question).toString();
    pane.turns = json.value(K::turns).toInteger();
    pane.exchanges = stringListOf(json.value(K::exchanges));
    pane.exchangeMedia = stringListOf(json.value(K::exchangeMedia));
    pane.exchangeTypes = stringListOf(json.value(K::exchangeTypes));
    pane.windowWidth = json.value(K::windowWidth).toDouble();
    pane.modelVariant = json.value(K::modelVariant).toString();
    pane.message = json.value(K::message).toString();
    pane.status = paneStatusFromText(json.value(K::status).toString());
    pane.responseType = cleanType(json.value(K::responseType));
    pane.privacyStatus = privacyStatusFromText(json.value(K::privacyStatus).toString());
    pane.createdAt = json.value(K::createdAt).toString();
    pane.mediaUrl = json.value(K::mediaUrl).toString();
    pane.videoUrl = json.value(K::videoUrl).toString();
    pane.audioUrl = json.value(K::audioUrl).toString();
    if (json.contains(K::docPath))
        pane.docPath = json.value(K::docPath).toString();
    if (json.contains(K::docName))
        pane.docName = json.value(K::docName).toString();
    return pane;
}

namespace {

qint64 &generationSlot()
{
    // One counter for the process, without a lock, so reads and advances belong on one thread.
    static qint64 generation = 0;
    return generation;
}

// The text form of a catalogue value: texts as they are, numbers and booleans in
// their usual text form, anything else empty.
QString catalogueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble() || value.isBool())
        return value.toVariant().toString();
    return QString();
}

} // namespace

qint64 runGeneration()
{
    return generationSlot();
}

// The first call gives 1. From then on patchSession refuses every patch that carries an earlier
// generation.
qint64 advanceRunGeneration()
{
    return ++generationSlot();
}

bool patchSession(qint64 generation, qsizetype paneIndex, const QJsonObject &patch)
{
    if (generation != runGeneration())
        return false;
    TsAppState &state = TsAppState::instance();
    // The change is made in a copy that replaces the list inside update(), so the state never
    // holds a half-merged pane.
    QList<QJsonObject> panes = state.sessionPanes;
    if (paneIndex < 0 || paneIndex >= panes.size())
        return false;
    QJsonObject pane = panes.at(paneIndex);
    // Top-level keys are overwritten whole: a list in the patch replaces the old list, and keys
    // that the patch does not name stay.
    for (auto it = patch.constBegin(); it != patch.constEnd(); ++it)
        pane.insert(it.key(), it.value());
    panes[paneIndex] = pane;
    state.update([&state, &panes] { state.sessionPanes = std::move(panes); });
    return true;
}

// At most 4, 5 or 6 columns share the width, depending on the window; panes beyond that do not
// make the others narrower. For a width of 2000 and 8 panes the result is 1824 / 5 - 16 = 348.8.
// For 1440 and 4 panes it is 1264 / 4 - 16 = 300, which is raised to 325. One pane at 1920 comes
// to 1728 and is held to 1280.
double windowWidthFor(qsizetype paneCount, double screenWidth)
{
    // Written so that a width that is not a number counts as too small.
    const double w = screenWidth >= 600 ? screenWidth : 1440;
    if (paneCount <= 0)
        return w;
    const qsizetype columns = w >= 2200 ? 6 : (w >= 1800 ? 5 : 4);
    double width = (w - 176) / double(std::min(columns, paneCount)) - 16;
    if (width > 1280)
        width = 1280;
    if (width < 325)
        width = 325;
    return width;
}

QString friendlyName(const QString &modelId)
{
    for (const QJsonObject &entry : TsAppState::instance().aiModelList) {
        // Comparing text forms lets a numeric id 7 match "7". An entry with a blank name is passed
        // over, so a later entry with the same id can still supply one.
        if (catalogueText(entry.value(QLatin1String("id"))) != modelId)
            continue;
        const QString name = catalogueText(entry.value(QLatin1String("name")));
        if (!name.trimmed().isEmpty())
            return name;
    }
    return modelId;
}

ResponseType cleanType(const QString &value)
{
    const QString type = value.trimmed().toLower();
    if (type == QLatin1String("image"))
        return ResponseType::Image;
    if (type == QLatin1String("audio"))
        return ResponseType::Audio;
    if (type == QLatin1String("error"))
        return ResponseType::Error;
    return ResponseType::Text;
}

ResponseType cleanType(const QVariant &value)
{
    return cleanType(value.toString());
}

ResponseType cleanType(const QJsonValue &value)
{
    return cleanType(catalogueText(value));
}

QJsonObject thinkingPane(const QString &modelId, const QString &promptText, const QStringList &exchanges,
                         const QStringList &exchangeMedia, const QStringList &exchangeTypes,
                         const QString &historyMessage, PrivacyStatus privacy, const QString &createdAt)
{
    SessionPane pane;
    pane.model = modelId;
    pane.name = friendlyName(modelId);
    pane.question = promptText;
    // Counts the question being asked as well: two earlier exchanges give 3, where carriedOverPane
    // gives 2.
    pane.turns = exchanges.size() + 1;
    pane.exchanges = exchanges;
    pane.exchangeMedia = exchangeMedia;
    pane.exchangeTypes = exchangeTypes;
    pane.message = historyMessage;
    pane.status = PaneStatus::Thinking;
    pane.responseType = ResponseType::Text;
    pane.privacyStatus = privacy;
    pane.createdAt = createdAt;
    // Set but empty, so the document keys are written; the width stays 0 until showRunPanes fills
    // it in.
    pane.docPath = QString();
    pane.docName = QString();
    return pane.toJson();
}

std::optional<QJsonObject> carriedOverPane(const QString &lastModelId, const QStringList &exchanges,
                                           const QStringList &exchangeMedia, const QStringList &exchangeTypes,
                                           const QString &historyMessage, PrivacyStatus privacy,
                                           const QString &createdAt)
{
    QString message = historyMessage;
    // Only the leading separator goes; those between answers stay. A message of nothing but the
    // separator ends up empty and gives no pane.
    if (message.startsWith(kExchangeSeparator))
        message.remove(0, kExchangeSeparator.size());
    if (message.isEmpty())
        return std::nullopt;
    SessionPane pane;
    pane.model = lastModelId;
    pane.name = friendlyName(lastModelId);
    pane.turns = exchanges.size();
    pane.exchanges = exchanges;
    pane.exchangeMedia = exchangeMedia;
    pane.exchangeTypes = exchangeTypes;
    pane.message = message;
    pane.status = PaneStatus::Done;
    // The first items belong to the newest exchange. Its media goes to the one field that fits its
    // type; for text or an error both fields stay empty.
    pane.responseType = exchangeTypes.isEmpty() ? ResponseType::Text : cleanType(exchangeTypes.first());
    pane.privacyStatus = privacy;
    pane.createdAt = createdAt;
    const QString newestMedia = exchangeMedia.isEmpty() ? QString() : exchangeMedia.first();
    if (pane.responseType == ResponseType::Image)
        pane.mediaUrl = newestMedia;
    else if (pane.responseType == ResponseType::Audio)
        pane.audioUrl = newestMedia;
    pane.docPath = QString();
    pane.docName = QString();
    return pane.toJson();
}

void showRunPanes(QList<QJsonObject> panes, double screenWidth)
{
    const double width = windowWidthFor(panes.size(), screenWidth);
    for (QJsonObject &pane : panes)
        pane.insert(SessionPaneKey::windowWidth, width);
    TsAppState &state = TsAppState::instance();
    // The lambda refers to locals of this function, so it must have run by the time update()
    // returns.
    state.update([&state, &panes, width] {
        state.paneWidth = width;
        state.sessionPanes = std::move(panes);
    });
}

} // namespace PromptEngine
