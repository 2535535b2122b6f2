#pragma once

#include "tessel/nav/ts_router.h"

#include <QList>
#include <memory>

// The application's route table, in order: "_initialize" ("/", the auth gate when signed
// in, else create-account), then every screen by name and path.
QList<TsRoute> appRoutes(AppStateNotifier &notifier);

// The router over the route table, at "/", refreshed by the notifier; a location that
// matches no route shows the root's choice of page.
std::unique_ptr<TsRouter> createRouter(AppStateNotifier &notifier);
