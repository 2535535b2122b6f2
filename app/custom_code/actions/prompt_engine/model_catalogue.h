#pragma once

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace PromptEngine {

// Resolves all sixteen slots from the catalogue in TsAppState::aiModelList: the
// remembered pick, else the slot's preferred id, else the vendor's first catalogue id,
// else the slot's current model. Stale picks are dropped from the preference. Sets
// selectedModels through one TsAppState::update when every slot resolves. An empty
// catalogue changes nothing.
QCoro::Task<void> buildDynamicSelectedModels();

// Remembers the user's pick for one slot (0..15). A blank id or a slot outside the
// range does nothing; a failure only writes a console line.
QCoro::Task<void> rememberPickedModel(qint64 slotIndex, QString modelId);

// The catalogue entries of one platform for its model picker, in catalogue order,
// optionally only the zero-data-retention ones, with the selected id moved first.
QList<QJsonObject> filterCuratedModels(const QList<QJsonObject> &catalogue, const QString &platformName,
                                       const std::optional<QString> &selectedId, const QStringList &zdrIds,
                                       bool zdrOnly);

// A copy of the list with the first entry matching the selected text (by "id", else
// "name", trimmed and case-blind) moved to the front.
QJsonArray pinSelectedModelToTop(const QJsonArray &entries, const std::optional<QString> &selected);
QList<QJsonObject> pinSelectedModelToTop(const QList<QJsonObject> &entries, const std::optional<QString> &selected);

// The selected model of every switched-on slot, in slot order.
QStringList filterEnabledModels(const QStringList &selectedModels, const QStringList &enabledPlatforms);

// Fetches the result data of the callable getZdrModels (region "us-central1", no
// payload). It fails by throwing. Until a callable transport is wired in, no fetcher is
// set and loading the list counts as a failed call.
using ZdrModelsFetcher = std::function<QCoro::Task<QJsonValue>()>;
void setZdrModelsFetcher(ZdrModelsFetcher fetcher);

// Loads the ids of the models with zero data retention into TsAppState::zdrModelIds
// (through one update, also when the call fails, then with an empty list) and gives
// how many were loaded.
QCoro::Task<int> loadHonestZdrModelIds();

} // namespace PromptEngine
