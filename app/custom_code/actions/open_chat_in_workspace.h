#pragma once

#include <QtGlobal>
#include <qcoro/qcorotask.h>

// Makes a listed chat the workspace's chat, as the projects panel and the chat history
// open one. A chat with stored answers is reloaded into the panes. A chat with nothing
// to reload still becomes the current chat, with an empty strip, so the next prompt
// lands in it and not in the chat shown before; the current chat itself is left as it
// is, because its first answers may still be streaming. A failing read throws
// SqliteError and changes nothing.
QCoro::Task<> openChatInWorkspace(qint64 chatId, double screenWidth);

// Starts a new session in the workspace: no current chat, an empty strip, and answers
// still in flight no longer touch it.
void clearWorkspaceSession();
