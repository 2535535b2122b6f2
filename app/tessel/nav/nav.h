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

// Navigation from a screen: the only way a screen moves between pages. `context` is a
// widget of the screen. A context that no router holds (a page shown on its own) moves
// nothing; a log line says so.

// Goes to the named route, replacing the page stack.
void goNamed(const QWidget *context, const QString &name, const QueryParameters &queryParameters = {});
// Pushes the named route over the stack; the task ends with the value the page is popped
// with (TsRouter::push). Nobody needs to await it.
QCoro::Task<QVariant> pushNamed(const QWidget *context, const QString &name,
                                const QueryParameters &queryParameters = {},
                                const std::optional<QVariantMap> &extra = std::nullopt);
// The same for a screen that may have closed: mounted says whether it is still shown;
// when false nothing happens (and context is not touched).
void goNamedAuth(const QWidget *context, const QString &name, bool mounted);
QCoro::Task<QVariant> pushNamedAuth(const QWidget *context, const QString &name, bool mounted);
// Pops the top page, or goes to "/" when there is only one.
void safePop(const QWidget *context);

// Around a sign-in, sign-up or sign-out: the next authentication event does not rebuild
// the routes while the result is held (PreparedAuthEvent).
PreparedAuthEvent prepareAuthEvent(const QWidget *context);
// After a sign-out.
void clearRedirectLocation(const QWidget *context);
