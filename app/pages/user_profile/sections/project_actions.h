#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class UserProfileModel;

// What the Projects card's buttons and icons do. Each takes what it works on by value
// and checks the model after every wait, so it ends safely when the card is rebuilt or
// the page closes meanwhile. Every completed action reloads the projects into the
// model and refreshes the page; a cancelled confirmation changes and reloads nothing.
// `context` is where sheets, dialogs and the notices of failures show (the page's
// window); a list that cannot be reloaded stays as shown.

QCoro::Task<void> addTestProject(QPointer<QWidget> context, QPointer<UserProfileModel> model);
// Opens the edit-fact sheet for a new fact of the project.
QCoro::Task<void> addFactWithSheet(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId);
// Opens the edit-fact sheet holding the fact's text.
QCoro::Task<void> editFactWithSheet(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId,
                                    qint64 factId, QString text);
// Deletes the fact at once, without a confirmation.
QCoro::Task<void> deleteFactNow(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId,
                                qint64 factId);
// Opens the rename-project sheet holding the project's name.
QCoro::Task<void> renameWithSheet(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId,
                                  QString name);
QCoro::Task<void> clearFactsIfConfirmed(QPointer<QWidget> context, QPointer<UserProfileModel> model, qint64 projectId);
// The project's chats stay in the history without a project.
QCoro::Task<void> deleteProjectIfConfirmed(QPointer<QWidget> context, QPointer<UserProfileModel> model,
                                           qint64 projectId);
