/*
 * Prepares one prompt for several models and starts their calls without waiting for the answers.
 * What the requests share is built first, through a single Masker, so a value has the same
 * placeholder in memory text, instruction, prompt and history. Then come the panes, the waiting
 * rows and the launches, in that order: a failed row must find its pane to close, and a request
 * needs its row. A model's position in the list ties its pane, row and call together. Because the
 * user can change during a co_await, the database epoch taken at the start is compared again
 * before the run goes on.
 */
#include "fan_out.h"

#include "app_state.h"
#include "app_timings.h"
#include "backend/sqlite/sqlite_manager.h"
#include "backend/sqlite/sqlite_queries.h"
#include "custom_code/actions/prompt_engine/masker.h"
#include "custom_code/actions/prompt_engine/message_stamp.h"
#include "custom_code/actions/prompt_engine/model_call.h"
#include "custom_code/actions/prompt_engine/request_assembly.h"
#include "custom_code/actions/prompt_engine/session_pane.h"
#include "custom_code/actions/prompt_engine/shared_json.h"
#include "detached_task.h"
#include "log_categories.h"
#include "task_end.h"

#include <QSet>

#include <optional>

namespace PromptEngine {

namespace {

const QString kNewChatTitle = QStringLiteral("New Workspace Session...");

// The title a new chat gets before any answer arrives: empty when the chat already has
// one of its own (or the title step fails).
QString storeFallbackTitle(qint64 chatId, const QString &promptText)
{
    try {
        SqliteDatabase &db = SQLiteManager::database();
        const QList<SqlRow> rows = db.query(QStringLiteral("SELECT title FROM chats WHERE id = ?;"), {chatId});
        const QVariant stored = rows.isEmpty() ? QVariant() : rows.first().value(QStringLiteral("title"));
        const QString title = stored.isNull() ? QString() : stored.toString();
        if (!title.isEmpty() && title != kNewChatTitle)
            return {};
        const QString fallback = fallbackChatTitle(promptText);
        if (!fallback.isEmpty()) {
            // Conditional, so a title set in the meantime stays.
            db.execute(QStringLiteral("UPDATE chats SET title = ?, updated_at = CURRENT_TIMESTAMP "
                                      "WHERE id = ? AND (title = ? OR title = '');"),
                       {fallback, chatId, kNewChatTitle});
        }
        // Returned even when the update matched no row, for instance because another title was set
        // after the SELECT; a non-empty result makes the caller ask the editor model for a title.
        return fallback;
    } catch (const std::exception &error) {
        qCInfo(lcEngine).noquote() << QStringLiteral("v35 first title failed: ") + QString::fromUtf8(error.what());
        return {};
    }
}

// Whether the run may go on writing: the database is still the one it began on.
bool stillOnRunDatabase(quint64 epoch)
{
    // Compared after each wait of the run, since chat and prompt ids taken from one database mean
    // nothing in another.
    if (SQLiteManager::databaseEpoch() == epoch)
        return true;
    qCInfo(lcEngine).noquote() << QStringLiteral("Prompt run stopped: the user changed while it was starting");
    return false;
}

} // namespace

QStringList modelsToAsk(const QStringList &chosenModelIds, const QStringList &zdrModelIds, bool privacyMode)
{
    if (!privacyMode)
        return chosenModelIds;
    QStringList models;
    for (const QString &id : chosenModelIds) {
        if (zdrModelIds.contains(id))
            models.append(id);
    }
    return models;
}

QString promptFolderLabel(const QDateTime &localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    return QStringLiteral("Prompt ") + p2(date.day()) + QLatin1Char('-') + p2(date.month()) + QLatin1Char('-')
        + QString::number(date.year()) + QLatin1Char(' ') + p2(time.hour()) + QLatin1Char('-') + p2(time.minute())
        + QLatin1Char('-') + p2(time.second());
}

QCoro::Task<> fireParallelOpenRouterRequests(QString apiKey, QString promptText, qint64 chatId, qint64 promptId,
                                             QStringList chosenModelIds, QStringList zdrModelIds, double screenWidth,
                                             QString mediaPaths)
{
    TsAppState &state = TsAppState::instance();
    const QStringList models = modelsToAsk(chosenModelIds, zdrModelIds, state.isPrivacyModeEnabled());
    if (models.isEmpty())
        co_return;

    // Advanced only after the empty-list exit, so a run that asks nobody does not displace the one
    // before it. The epoch is taken before the first co_await, while the ids passed in still
    // belong to the open database.
    const qint64 generation = advanceRunGeneration();
    const quint64 epoch = SQLiteManager::databaseEpoch();

    MemoryBlock memory = loadMemoryBlock(state.currentProjectId);

    const std::shared_ptr<Masker> masker = co_await Masker::_loadMasker(chatId);
    if (!stillOnRunDatabase(epoch))
        co_return;
    // New values are numbered in the order they are masked, memory text first. In a chat with no
    // stored e-mail address, one found here becomes [EMAIL_1], and the same address in the prompt
    // reuses that placeholder.
    if (masker && !memory.text.isEmpty())
        memory.text = masker->mask(memory.text);

    const QString editorModel = editorModelOf(models);
    const QString fallbackTitle = storeFallbackTitle(chatId, promptText);

    QString instruction;
    // The editor gets extra work only when there are project facts to maintain or a title to find.
    // Otherwise the instruction stays empty, and callFor() then passes no fallback title either.
    if (!editorModel.isEmpty() && (memory.projectActive || !fallbackTitle.isEmpty())) {
        instruction = editorInstruction(memory.projectActive, memory.factsById, memory.projectName,
                                        !fallbackTitle.isEmpty());
        if (masker)
            instruction = masker->mask(instruction);
    }

    const QString stampTime = headerTimestamp(QDateTime::currentDateTime());
    const QString promptLabel = promptFolderLabel(QDateTime::currentDateTime());

    const PlatformHistories histories = loadPlatformHistories(chatId);

    // Read and encoded once for all the run's requests, away from the interface.
    UserContentParts content = co_await buildUserContent(promptText, mediaPaths);
    if (!stillOnRunDatabase(epoch))
        co_return;
    if (masker)
        content.text = masker->mask(content.text);
    const auto shared = std::make_shared<SharedJson>();
    const QJsonValue userContent = shareUserContent(content.text, content.encodedParts, *shared);
    // This frame lives until the last launch, so its own hold on the encoded attachments is
    // dropped here.
    content = {};

    // Counts distinct placeholders used so far, not occurrences: an address in both memory and
    // prompt plus a phone number gives 2. It has to follow the masking of the prompt; the history
    // is masked later and is not in the count.
    const QString maskNote = Masker::_maskStampNote(masker.get(), masker ? masker->used().size() : 0, mediaPaths);
    if (masker) {
        // Stores the placeholders before any request can carry them. A failed save is only logged
        // and keeps them pending, so the save after the launches tries them again.
        co_await masker->save();
        if (!stillOnRunDatabase(epoch))
            co_return;
    }

    // Panes: the run's models first, in order (a model's index is its pane's), then
    // the chat's other platforms as they stand.
    QList<QJsonObject> panes;
    QSet<QString> runPlatforms;
    for (const QString &model : models) {
        runPlatforms.insert(platformOf(model));
        const PlatformHistory *history = histories.find(platformOf(model));
        panes.append(history ? thinkingPane(model, promptText, history->exchangeTexts, history->mediaList,
                                            history->typesList, history->historyMessage,
                                            privacyStatusOf(model, zdrModelIds), stampTime)
                             : thinkingPane(model, promptText, {}, {}, {}, QString(),
                                            privacyStatusOf(model, zdrModelIds), stampTime));
    }
    for (const PlatformHistory &history : histories.platforms) {
        // A platform the run asks already has its pane. The others are appended behind the run's
        // panes, because inserting one earlier would shift the indexes that the calls use to find
        // theirs.
        if (runPlatforms.contains(history.platform))
            continue;
        if (const auto pane = carriedOverPane(history.lastModelId, history.exchangeTexts, history.mediaList,
                                              history.typesList, history.historyMessage,
                                              privacyStatusOf(history.lastModelId, zdrModelIds), stampTime))
            panes.append(*pane);
    }
    showRunPanes(panes, screenWidth);

    // Serves both the launches and the error path, which needs a call's details without sending
    // it; the messages are therefore left empty here. It captures by reference, so it must not
    // outlive this coroutine.
    const auto callFor = [&](qsizetype index) {
        const QString &model = models.at(index);
        const bool editor = model == editorModel;
        const PlatformHistory *history = histories.find(platformOf(model));
        ModelCall call;
        call.apiKey = apiKey;
        call.chatId = chatId;
        call.promptId = promptId;
        call.modelId = model;
        call.displayName = friendlyName(model);
        call.paneIndex = index;
        call.generation = generation;
        call.stampTime = stampTime;
        call.privacyStatus = toText(privacyStatusOf(model, zdrModelIds));
        call.masker = masker;
        call.shared = shared;
        call.maskNote = maskNote;
        call.promptText = promptText;
        call.promptLabel = promptLabel;
        if (history) {
            call.earlierMessage = history->historyMessage;
            call.earlierExchanges = history->exchangeTexts;
            call.earlierMedia = history->mediaList;
            call.earlierTypes = history->typesList;
        }
        if (editor && !instruction.isEmpty())
            call.fallbackTitle = fallbackTitle;
        if (editor && memory.projectActive) {
            call.factProjectId = memory.projectId;
            call.editableFactIds = memory.editableFactIds;
        }
        call.databaseEpoch = epoch;
        return call;
    };

    // Waiting rows, in one commit. When one cannot be inserted no request goes out, and
    // no pane of the run may stay "thinking".
    {
        // The batch ends with this block, before the launches, so it is not held open across their
        // pauses.
        std::optional<SqliteWriteBatch> batch;
        try {
            if (SQLiteManager::hasDatabase())
                batch.emplace(SQLiteManager::database());
        } catch (const SqliteError &) {
            // The rows go in one by one, each reporting its own failure below.
        }
        for (qsizetype i = 0; i < models.size(); ++i) {
            try {
                performSaveAiResponse(SQLiteManager::database(), chatId, models.at(i),
                                      toText(privacyStatusOf(models.at(i), zdrModelIds)), promptId);
            } catch (const std::exception &error) {
                const QString reason = QString::fromUtf8(error.what());
                // The last argument tells whether the model's row was inserted before the failure:
                // with three models and a failure at i = 1, model 0 passes true, models 1 and 2
                // pass false. The exception then goes on to the caller.
                for (qsizetype j = 0; j < models.size(); ++j)
                    finishModelCallWithError(callFor(j), reason, j < i);
                throw;
            }
        }
    }

    const MessageMasking masking = messageMaskingOf(masker);
    for (qsizetype i = 0; i < models.size(); ++i) {
        // The pause before this launch may have let the user change. Calls already launched carry
        // the epoch themselves and are not stopped from here.
        if (!stillOnRunDatabase(epoch))
            co_return;
        ModelCall call = callFor(i);
        // Built for each model because its history and the editor's instruction differ. Masking
        // that history can add placeholders, which is why the masker is saved once more after the
        // loop.
        call.messages = buildModelMessages({models.at(i), memory.text, editorModel, instruction,
                                            histories.find(platformOf(models.at(i))), masking, userContent});
        // Each call catches its own failures and goes on without the caller.
        launchDetached(_executeSingleModelCall(std::move(call)), QStringLiteral("model call:"), lcEngine());
        // No pause follows the last launch: three models with a gap of 100 ms start at about 0,
        // 100 and 200 ms, and the run then completes.
        if (i + 1 < models.size())
            co_await pauseFor(std::chrono::milliseconds(appTimings().launchGapMs));
    }

    // Placeholders that masking the history created.
    if (masker)
        co_await masker->save();
}

} // namespace PromptEngine
