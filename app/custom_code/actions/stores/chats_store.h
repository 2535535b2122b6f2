#pragma once

#include "custom_code/actions/action_result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

// One chat as the history shows it. A stored date that is missing or no date, or a
// star that is no number, reads as nothing or off; the chat still lists.
struct HistoryChat
{
    qint64 id = 0;
    QString title; // as stored; empty when absent
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    bool starred = false;
};

// The key of what the send tells the user when its chat or its prompt cannot be stored
// ("Sending failed. Please try again.").
inline const QString kSendFailed = QStringLiteral("w8fw3ya2");

// The stored chats, for the screens that list and change them. A failure is logged as
// "<action> failed: <error>" and reported with the text the screen shows.
//
// The two reads are plain calls: the history list follows every keystroke and reads
// the chats of the cards it places while it scrolls.

// The ids of the chats whose title contains searchText (SQL LIKE: % and _ are
// wildcards, ASCII letters match either case; an empty text matches every title),
// starred ones only when asked, most recently updated first. Untitled chats never show.
ActionValue<QList<qint64>> listChats(bool starredOnly, const QString &searchText);
// The chat as stored now; nothing when it is gone or cannot be read.
std::optional<HistoryChat> readHistoryChat(qint64 chatId);

// Stores a new chat under this id, titled "New Workspace Session...".
QCoro::Task<ActionResult> createChat(qint64 chatId);
// Stores a prompt of the chat with both texts as given and gives its row id, taken from
// the same connection right after the insert.
QCoro::Task<ActionValue<qint64>> savePrompt(qint64 chatId, QString mediaPaths, QString promptText);

// Stars an unstarred chat and unstars a starred one; either way it becomes the most
// recently updated.
QCoro::Task<ActionResult> toggleChatStarred(qint64 chatId);
// Stores the title exactly as given, empty too.
QCoro::Task<ActionResult> renameChat(qint64 chatId, QString title);
// Removes the chat from the history; its prompts and answers stay stored.
QCoro::Task<ActionResult> deleteChat(qint64 chatId);
// Puts the chat into the project and marks the project as changed. A project id of 0
// or less leaves the chat as it is.
QCoro::Task<ActionResult> setChatProject(qint64 chatId, qint64 projectId);
