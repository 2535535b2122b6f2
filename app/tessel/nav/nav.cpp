#include "nav.h"

namespace {

TsRouter *routerOf(const QWidget *context)
{
    TsRouter *router = TsRouter::of(context);
    Q_ASSERT_X(router, "navigation", "no router");
    return router;
}

} // namespace

TsRouteObserver &routeObserver()
{
    static TsRouteObserver *observer = new TsRouteObserver(); // lives for the whole process
    return *observer;
}

QueryParameters NavParamExtensions::withoutNulls(const NavParams &params)
{
    QueryParameters kept;
    for (const auto &[key, value] : params) {
        if (value)
            kept.append({key, *value});
    }
    return kept;
}

void goNamedAuth(const QWidget *context, const QString &name, bool mounted)
{
    if (mounted)
        routerOf(context)->goNamed(name);
}

QCoro::Task<QVariant> pushNamedAuth(const QWidget *context, const QString &name, bool mounted)
{
    if (!mounted)
        return TsRouter::noPopResult();
    return routerOf(context)->pushNamed(name);
}

void safePop(const QWidget *context)
{
    TsRouter *router = routerOf(context);
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/"));
}
