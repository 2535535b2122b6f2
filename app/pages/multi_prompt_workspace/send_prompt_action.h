#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>

class MultiPromptWorkspaceModel;

// The workspace's send: takes the typed prompt and the pending attachments, refuses a
// user without credit or without an AI key, creates the chat on the first send of a
// session, stores the attachments and the prompt, and launches one request per chosen
// model. Returns once the requests are launched. `page` shows the notices and is
// refreshed after each change while it lives; the model outlives it for the send.
QCoro::Task<> sendPrompt(std::shared_ptr<MultiPromptWorkspaceModel> model, QPointer<QWidget> page);

// True when the cached user document leaves the user without credit: no document, or a
// balance of 0 or less, and no company.
bool balanceRefusesSending();
