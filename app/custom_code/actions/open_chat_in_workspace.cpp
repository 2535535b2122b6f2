/*
 * Opening compares the run counter before and after a reload attempt; if it stands still and
 * another chat is current, that chat is swapped for an empty strip, the same path that clears a
 * session with id 0.
 */
#include "open_chat_in_workspace.h"

#include "app_state.h"
#include "custom_code/actions/load_chat_into_workspace.h"
#include "custom_code/actions/prompt_engine/session_pane.h"

namespace {

void showEmptyChat(qint64 chatId)
{
    // Advanced here too, so runs begun for the old panes carry an outdated number.
    PromptEngine::advanceRunGeneration();
    TsAppState &state = TsAppState::instance();
    state.update([&state, chatId] {
        state.currentChatId = chatId;
        state.sessionPanes.clear();
    });
}

} // namespace

QCoro::Task<> openChatInWorkspace(qint64 chatId, double screenWidth)
{
    // A reload advances the run counter; an unchanged counter means there was nothing
    // to reload.
    const qint64 before = PromptEngine::runGeneration();
    co_await loadChatIntoWorkspace(chatId, screenWidth);
    if (PromptEngine::runGeneration() != before)
        co_return;
    if (TsAppState::instance().currentChatId != chatId)
        showEmptyChat(chatId);
}

void clearWorkspaceSession()
{
    showEmptyChat(0);
}
