#pragma once

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QString>

// Starts a task that nobody awaits. Its failure never reaches the event loop: an
// exception is logged once in `category`, prefixed with `what`, and dropped. This is the
// one way to start such a task; a screen that must tell the user about a failure awaits
// the action's result instead.
void launchDetached(QCoro::Task<> task, QString what, const QLoggingCategory &category);
// The same, logged in the interface's category.
void launchDetached(QCoro::Task<> task, QString what);
