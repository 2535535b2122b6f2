#pragma once

#include <qcoro/qcorotask.h>

// Reopens a stored chat in the workspace: one finished pane per platform that answered
// in it (in order of its first answer), each with all of that platform's exchanges,
// newest first. Replaces sessionPanes, paneWidth and currentChatId in one
// TsAppState::update and advances the run counter first, so that answers of a run still
// in flight no longer touch the panes. Chat id 0, or a chat without a finished answer,
// changes nothing. A failing read throws SqliteError and changes nothing.
QCoro::Task<> loadChatIntoWorkspace(qint64 chatId, double screenWidth);
