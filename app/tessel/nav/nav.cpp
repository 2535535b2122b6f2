/*
 * Lets a screen navigate with nothing but one of its widgets: the navigation functions look up the
 * router from that widget and forward the call to it. When there is no router, the lookup logs
 * which call failed, and the caller does nothing or returns an empty result of its type.
 */
#include "nav.h"

#include "log_categories.h"

namespace {

// TsRouter::of falls back on the router made last, so this gives null only when no parent of the
// context leads to a router and that last one is gone.
TsRouter *routerOf(const QWidget *context, const char *what)
{
    TsRouter *router = TsRouter::of(context);
    if (!router)
        qCInfo(lcUi).noquote() << QString::fromLatin1(what) + QStringLiteral(" failed: no router holds the screen");
    return router;
}

} // namespace

TsRouteObserver &routeObserver()
{
    // Never deleted, so the reference stays valid even while other statics are destroyed at exit.
    static TsRouteObserver *observer = new TsRouteObserver(); // lives for the whole process
    return *observer;
}

QueryParameters NavParamExtensions::withoutNulls(const NavParams &params)
{
    QueryParameters kept;
    for (const auto &[key, value] : params) {
        // Only an absent value is dropped; an empty text is a value and stays.
        if (value)
            kept.append({key, *value});
    }
    return kept;
}

void goNamed(const QWidget *context, const QString &name, const QueryParameters &queryParameters)
{
    if (TsRouter *router = routerOf(context, "goNamed"))
        router->goNamed(name, {}, queryParameters);
}

QCoro::Task<QVariant> pushNamed(const QWidget *context, const QString &name, const QueryParameters &queryParameters,
                                const std::optional<QVariantMap> &extra)
{
    TsRouter *router = routerOf(context, "pushNamed");
    if (!router)
        return TsRouter::noPopResult();
    return router->pushNamed(name, {}, queryParameters, extra);
}

void goNamedAuth(const QWidget *context, const QString &name, bool mounted)
{
    if (mounted)
        goNamed(context, name);
}

QCoro::Task<QVariant> pushNamedAuth(const QWidget *context, const QString &name, bool mounted)
{
    // A finished task is returned, so a caller can await the result whether or not the screen is
    // still there.
    if (!mounted)
        return TsRouter::noPopResult();
    return pushNamed(context, name);
}

void safePop(const QWidget *context)
{
    TsRouter *router = routerOf(context, "safePop");
    if (!router)
        return;
    // The last page is replaced rather than popped, so the stack is not left empty.
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/"));
}

PreparedAuthEvent prepareAuthEvent(const QWidget *context)
{
    TsRouter *router = routerOf(context, "prepareAuthEvent");
    return router ? router->prepareAuthEvent() : PreparedAuthEvent();
}

void clearRedirectLocation(const QWidget *context)
{
    if (TsRouter *router = routerOf(context, "clearRedirectLocation"))
        router->clearRedirectLocation();
}
