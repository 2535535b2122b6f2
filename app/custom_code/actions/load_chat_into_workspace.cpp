/*
 * Turns a chat's stored answers into workspace panes and swaps them into the app state. The rows
 * are grouped into one history per platform, a second pass over the same rows picks each
 * platform's privacy status, and each history then becomes a pane held as JSON. The shared state
 * is touched only at the end. Nothing is awaited, so the body runs through without suspending.
 */
#include "load_chat_into_workspace.h"

#include "app_state.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/request_assembly.h"
#include "custom_code/actions/prompt_engine/session_pane.h"

#include <QHash>

using namespace PromptEngine;

QCoro::Task<> loadChatIntoWorkspace(qint64 chatId, double screenWidth)
{
    if (chatId == 0)
        co_return;
    QList<SqlRow> rows;
    for (const GetResponsesByChatRow &row : SQLiteManager::instance().getResponsesByChat(chatId))
        rows.append(row.data);
    const PlatformHistories histories = buildPlatformHistories(rows);
    if (histories.platforms.isEmpty())
        co_return;

    // A platform's privacy status is that of its newest shown answer; none stored is safe.
    QHash<QString, QString> privacyByPlatform;
    // A later row replaces the value of an earlier one, so the newest status wins only while the
    // query gives the oldest answers first.
    for (const SqlRow &row : rows) {
        const auto text = [&row](const char *column) {
            const QVariant value = row.value(QLatin1String(column));
            return value.isNull() ? QString() : value.toString();
        };
        if (text("model_name").isEmpty() || text("prompt_text").isEmpty() || text("response_text").isEmpty())
            continue;
        const QVariant privacy = row.value(QStringLiteral("privacy_status"));
        privacyByPlatform.insert(platformOf(text("model_name")),
                                 privacy.isNull() ? QStringLiteral("safe") : privacy.toString());
    }

    QList<QJsonObject> panes;
    for (const PlatformHistory &history : histories.platforms) {
        SessionPane pane;
        pane.model = history.lastModelId;
        pane.name = friendlyName(history.lastModelId);
        pane.turns = history.exchangeTexts.size();
        pane.exchanges = history.exchangeTexts;
        pane.exchangeMedia = history.mediaList;
        pane.exchangeTypes = history.typesList;
        pane.message = history.exchangeTexts.join(kExchangeSeparator);
        // The history's lists run newest first, so the first entry alone decides the pane's
        // status, type and media link; an older error does not mark the pane.
        const ResponseType newest = cleanType(history.typesList.first());
        pane.status = newest == ResponseType::Error ? PaneStatus::Error : PaneStatus::Done;
        pane.responseType = newest;
        pane.privacyStatus = privacyStatusFromText(privacyByPlatform.value(history.platform));
        if (newest == ResponseType::Image)
            pane.mediaUrl = history.mediaList.first();
        else if (newest == ResponseType::Audio)
            pane.audioUrl = history.mediaList.first();
        panes.append(pane.toJson());
    }

    // The width depends on the number of panes, so it is added once all are built.
    const double width = windowWidthFor(panes.size(), screenWidth);
    for (QJsonObject &pane : panes)
        pane.insert(SessionPaneKey::windowWidth, width);
    advanceRunGeneration();
    TsAppState &state = TsAppState::instance();
    state.update([&state, &panes, width, chatId] {
        state.paneWidth = width;
        state.currentChatId = chatId;
        state.sessionPanes = std::move(panes);
    });
}
