#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// One project as the workspace and the profile list it: "id", "name", "factCount",
// "facts" ({"id", "text", "editedByUser"}), "chats" ({"id", "title"}) and "chatCount".
using ProjectSummary = QJsonObject;

// Store actions on the open database's projects, project_facts and chats. Each catches
// its own errors, writes "<action> failed: <error>" to the console and completes.

// Projects most recently changed first, each with its facts and chats newest first.
QCoro::Task<QList<ProjectSummary>> loadProfileProjects();
// A blank name changes nothing.
QCoro::Task<void> createProject(QString name);
QCoro::Task<void> renameProject(qint64 projectId, QString name);
// Removes the project and its facts; its chats stay, without a project.
QCoro::Task<void> deleteProject(qint64 projectId);
// factId below 1 adds a fact; otherwise rewrites that fact as the user's own.
QCoro::Task<void> saveProjectFact(qint64 factId, qint64 projectId, QString text);
QCoro::Task<void> deleteProjectFact(qint64 factId, qint64 projectId);
QCoro::Task<void> clearProjectFacts(qint64 projectId);
// A project id of 0 or less leaves the chat as it is.
QCoro::Task<void> setChatProject(qint64 chatId, qint64 projectId);
