#pragma once

#include "custom_code/actions/action_result.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// One project as the workspace and the profile list it: "id", "name", "factCount",
// "facts" ({"id", "text", "editedByUser"}), "chats" ({"id", "title"}) and "chatCount".
using ProjectSummary = QJsonObject;

// Store actions on the open database's projects and project_facts. A failure is
// logged as "<action> failed: <error>" and reported with the text the screen shows.

// Projects most recently changed first, each with its facts and chats newest first.
// When only the chats cannot be read, the projects come without chats.
QCoro::Task<ActionValue<QList<ProjectSummary>>> loadProfileProjects();
// A blank name changes nothing.
QCoro::Task<ActionResult> createProject(QString name);
QCoro::Task<ActionResult> renameProject(qint64 projectId, QString name);
// Removes the project and its facts in one transaction; its chats stay, without a
// project.
QCoro::Task<ActionResult> deleteProject(qint64 projectId);
// factId below 1 adds a fact; otherwise rewrites that fact as the user's own. A blank
// text changes nothing.
QCoro::Task<ActionResult> saveProjectFact(qint64 factId, qint64 projectId, QString text);
QCoro::Task<ActionResult> deleteProjectFact(qint64 factId, qint64 projectId);
QCoro::Task<ActionResult> clearProjectFacts(qint64 projectId);
