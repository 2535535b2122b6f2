/*
 * Chooses which model each platform slot uses and prepares the lists a model picker shows. Slot
 * positions tie the parts together: a slot's index in platformSlots() is its key in the stored
 * picks object and its position in TsAppState::selectedModels. rememberPickedModel only stores a
 * pick; buildDynamicSelectedModels later checks it against the catalogue and publishes the full
 * selection. The filter and pin functions work on their arguments alone, while
 * loadHonestZdrModelIds fills the id list in the app state from a replaceable fetcher.
 */
#include "model_catalogue.h"

#include "app_preferences.h"
#include "app_state.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/custom_cloud_functions/call_failure_text.h"
#include "custom_code/actions/prompt_engine/platform_slots.h"
#include "functions_error.h"
#include "log_categories.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "tessel/util/json_text.h"

#include <QJsonDocument>
#include <exception>

namespace PromptEngine {

namespace {

// Compares ids exactly, case included. Entries without an "id" key are skipped, so they cannot
// match an empty id.
bool catalogueHasId(const QList<QJsonObject> &catalogue, const QString &id)
{
    for (const QJsonObject &entry : catalogue) {
        if (entry.contains(QStringLiteral("id")) && jsonTextOrEmpty(entry.value(QStringLiteral("id"))) == id)
            return true;
    }
    return false;
}

// Ignores case when matching but returns the id as the catalogue spells it, since catalogueHasId
// later compares exactly. The first match in catalogue order wins.
std::optional<QString> firstIdWithPrefix(const QList<QJsonObject> &catalogue, const QString &prefix)
{
    const QString lowerPrefix = prefix.toLower();
    for (const QJsonObject &entry : catalogue) {
        if (!entry.contains(QStringLiteral("id")))
            continue;
        const QString id = jsonTextOrEmpty(entry.value(QStringLiteral("id")));
        if (id.toLower().startsWith(lowerPrefix))
            return id;
    }
    return std::nullopt;
}

// The stored picks object, or an empty one when the text is absent, empty or no object.
QJsonObject readPicks(const PreferencesStore &prefs)
{
    const std::optional<QString> text = AppPreferences::pickedModels.read(prefs);
    if (!text || text->isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Replaces the whole stored object, so callers pass everything from readPicks with their change
// applied. Returns false when the write fails.
bool writePicks(PreferencesStore &prefs, const QJsonObject &picks)
{
    return AppPreferences::pickedModels.write(prefs, QString::fromUtf8(QJsonDocument(picks).toJson(QJsonDocument::Compact)));
}

// Holds the one fetcher shared by setZdrModelsFetcher and loadHonestZdrModelIds. It is returned by
// reference so that the setter can replace it.
ZdrModelsFetcher &zdrFetcher()
{
    // The zero-retention list comes from the cloud callable unless a test sets another source.
    static ZdrModelsFetcher fetcher = [] { return callCloudFunction(QStringLiteral("getZdrModels")); };
    return fetcher;
}

} // namespace

// Walks the slots in table order and appends at most one id for each, so the result lines up with
// the slots only if none was skipped. Without a preferences store it still runs, with no picks to
// honour.
QCoro::Task<void> buildDynamicSelectedModels()
{
    TsAppState &state = TsAppState::instance();
    const QList<QJsonObject> catalogue = state.aiModelList;
    if (catalogue.isEmpty())
        co_return;

    PreferencesStore *prefs = nullptr;
    QJsonObject picks;
    if (PlatformServices::hasPreferences()) {
        prefs = &PlatformServices::preferences();
        picks = readPicks(*prefs);
    } else {
        qCInfo(lcEngine).noquote() << QStringLiteral("buildDynamicSelectedModels: could not read picks: no preferences store");
    }

    const QStringList current = state.selectedModels;
    QStringList result;
    bool picksChanged = false;
    const QList<PlatformSlot> &slotTable = platformSlots();
    for (int i = 0; i < slotTable.size(); ++i) {
        const PlatformSlot &slot = slotTable.at(i);
        const QString key = QString::number(i);
        const QString pick = jsonTextOrEmpty(picks.value(key)).trimmed();
        if (!pick.isEmpty()) {
            // A pick must carry this slot's prefix and still be in the catalogue. For example,
            // "openai/gpt-4o" under key "2" is kept while the catalogue lists it, but under key
            // "0" it fails the "anthropic/" test and is dropped.
            if (pick.toLower().startsWith(slot.prefix.toLower()) && catalogueHasId(catalogue, pick)) {
                result.append(pick);
                continue;
            }
            picks.remove(key);
            picksChanged = true;
        }
        if (catalogueHasId(catalogue, slot.preferredId)) {
            result.append(slot.preferredId);
        } else if (const auto first = firstIdWithPrefix(catalogue, slot.prefix)) {
            result.append(*first);
        } else if (i < current.size()) {
            // With no catalogue model for this vendor, the slot keeps its present model. If the
            // current list is too short to reach this slot, its first model fills the gap; if it
            // is empty, nothing is appended.
            result.append(current.at(i));
        } else if (!current.isEmpty()) {
            result.append(current.first());
        }
    }

    // Writes only when a stale pick was removed. This happens even if the size check below then
    // rejects the result.
    if (picksChanged && prefs)
        writePicks(*prefs, picks); // a failed write is not reported; the slotTable still resolve

    // A skipped slot would shift every later model one position down and pair it with the wrong
    // platform, so a short result is discarded and the old selection stays.
    if (result.size() == platformSlotCount)
        state.update([&state, result] { state.selectedModels = result; });
}

// Reads the stored picks first so that the other slots' entries survive the write. The id is not
// checked against the slot or catalogue here, and selectedModels is left unchanged;
// buildDynamicSelectedModels does both later.
QCoro::Task<void> rememberPickedModel(qint64 slotIndex, QString modelId)
{
    const QString id = modelId.trimmed();
    if (slotIndex < 0 || slotIndex >= platformSlotCount || id.isEmpty())
        co_return;
    if (!PlatformServices::hasPreferences()) {
        qCInfo(lcEngine).noquote() << QStringLiteral("rememberPickedModel failed: no preferences store");
        co_return;
    }
    PreferencesStore &prefs = PlatformServices::preferences();
    QJsonObject picks = readPicks(prefs);
    picks.insert(QString::number(slotIndex), id);
    if (!writePicks(prefs, picks))
        qCInfo(lcEngine).noquote() << QStringLiteral("rememberPickedModel failed: the preferences could not be written");
}

// An empty platform name gives an empty list. The zero-retention test and the selected id both
// compare exactly, case included, while the vendor prefix ignores case.
QList<QJsonObject> filterCuratedModels(const QList<QJsonObject> &catalogue, const QString &platformName,
                                       const std::optional<QString> &selectedId, const QStringList &zdrIds,
                                       bool zdrOnly)
{
    if (platformName.isEmpty())
        return {};
    const QString prefix = prefixForPlatformName(platformName).toLower();
    QList<QJsonObject> kept;
    for (const QJsonObject &entry : catalogue) {
        if (!entry.contains(QStringLiteral("id")))
            continue;
        const QString id = jsonTextOrEmpty(entry.value(QStringLiteral("id")));
        if (!id.toLower().startsWith(prefix))
            continue;
        if (zdrOnly && !zdrIds.contains(id))
            continue;
        kept.append(entry);
    }
    // A selected id that was filtered out is not added back. Moving the entry shifts those before
    // it down by one and keeps their order.
    if (selectedId && !selectedId->isEmpty()) {
        for (qsizetype i = 0; i < kept.size(); ++i) {
            if (jsonTextOrEmpty(kept.at(i).value(QStringLiteral("id"))) == *selectedId) {
                if (i > 0)
                    kept.move(i, 0);
                break;
            }
        }
    }
    return kept;
}

// Accepts objects and plain values alike. With selected " b ", the list ["a", "B", "c"] becomes
// ["B", "a", "c"]. A blank selection or no match returns the entries unchanged.
QJsonArray pinSelectedModelToTop(const QJsonArray &entries, const std::optional<QString> &selected)
{
    if (entries.isEmpty() || !selected || selected->trimmed().isEmpty())
        return entries;
    const QString wanted = selected->trimmed().toLower();
    QJsonArray copy = entries;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        const QJsonValue entry = copy.at(i);
        if (entry.isNull() || entry.isUndefined())
            continue;
        // Stays empty for an object with neither key, which cannot match because the wanted text
        // is never blank here.
        QString compared;
        if (entry.isObject()) {
            const QJsonObject object = entry.toObject();
            if (object.contains(QStringLiteral("id")))
                compared = jsonTextOrEmpty(object.value(QStringLiteral("id")));
            else if (object.contains(QStringLiteral("name")))
                compared = jsonTextOrEmpty(object.value(QStringLiteral("name")));
        } else {
            compared = jsonTextOrEmpty(entry);
        }
        if (compared.trimmed().toLower() == wanted) {
            copy.removeAt(i);
            copy.prepend(entry);
            break;
        }
    }
    return copy;
}

// Goes through the array overload so that both share one matching rule.
QList<QJsonObject> pinSelectedModelToTop(const QList<QJsonObject> &entries, const std::optional<QString> &selected)
{
    QJsonArray array;
    for (const QJsonObject &entry : entries)
        array.append(entry);
    QList<QJsonObject> result;
    for (const QJsonValue &entry : pinSelectedModelToTop(array, selected))
        result.append(entry.toObject());
    return result;
}

// Pairs models with slots by index and stops at the shorter list. Enabling "Grok" and "Gemini"
// gives the models at positions 1 and 3, in that order, whatever the order of enabledPlatforms.
// Names must equal the tile names exactly.
QStringList filterEnabledModels(const QStringList &selectedModels, const QStringList &enabledPlatforms)
{
    QStringList result;
    const QList<PlatformSlot> &slotTable = platformSlots();
    for (qsizetype i = 0; i < slotTable.size() && i < selectedModels.size(); ++i) {
        if (enabledPlatforms.contains(slotTable.at(i).tileName))
            result.append(selectedModels.at(i));
    }
    return result;
}

void setZdrModelsFetcher(ZdrModelsFetcher fetcher)
{
    zdrFetcher() = std::move(fetcher);
}

// Returns 0 both when the call fails and when the answer holds no usable ids; only a failure is
// logged. An answer of another shape counts as an empty list.
QCoro::Task<int> loadHonestZdrModelIds()
{
    QStringList ids;
    try {
        // The local copy keeps the callable alive across the co_await, even if setZdrModelsFetcher
        // replaces the shared one meanwhile.
        const ZdrModelsFetcher fetcher = zdrFetcher();
        if (!fetcher)
            throw std::runtime_error("no callable transport");
        const QJsonValue data = co_await fetcher();
        const QJsonValue list = data.toObject().value(QStringLiteral("modelIds"));
        if (data.isObject() && list.isArray()) {
            for (const QJsonValue &element : list.toArray()) {
                const QString id = jsonTextOrEmpty(element);
                if (!id.isEmpty())
                    ids.append(id);
            }
        }
    } catch (const std::exception &error) {
        // Drops ids gathered before the error, so a partial list is never published.
        ids.clear();
        qCInfo(lcEngine).noquote() << QStringLiteral("ORVANE zdr: getZdrModels failed, showing all red: ") + describeCallFailure(error);
    } catch (...) {
        ids.clear();
        qCInfo(lcEngine).noquote() << QStringLiteral("ORVANE zdr: getZdrModels failed, showing all red: unknown error");
    }
    TsAppState &state = TsAppState::instance();
    state.update([&state, ids] { state.zdrModelIds = ids; });
    co_return static_cast<int>(ids.size());
}

} // namespace PromptEngine
