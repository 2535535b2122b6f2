#pragma once

#include "tessel/nav/ts_router.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

class QWidget;

// The one route observer of the process.
TsRouteObserver &routeObserver();

using NavParams = QList<QPair<QString, std::optional<QString>>>;

namespace NavParamExtensions {
// The entries with a value, in their order.
QueryParameters withoutNulls(const NavParams &params);
} // namespace NavParamExtensions

// Navigation from a screen. mounted says whether the screen is still shown; when false
// nothing happens (and context is not touched).
void goNamedAuth(const QWidget *context, const QString &name, bool mounted);
QCoro::Task<QVariant> pushNamedAuth(const QWidget *context, const QString &name, bool mounted);
// Pops the top page, or goes to "/" when there is only one.
void safePop(const QWidget *context);
