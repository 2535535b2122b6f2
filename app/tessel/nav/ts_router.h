#pragma once

#include "tessel/nav/app_state_notifier.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class QStackedWidget;
class QWidget;

enum class TransitionType { Fade };

// How a page comes in. Carried in a navigation's extra map under transitionInfoKey().
struct TransitionInfo
{
    bool hasTransition = false;
    TransitionType transitionType = TransitionType::Fade;
    int durationMs = 300;
    std::optional<Qt::Alignment> alignment;

    // Used when the extra map holds none: a standard page that simply appears.
    static TransitionInfo appDefault() { return {}; }
    static QString transitionInfoKey() { return QStringLiteral("__transition_info__"); }
};
Q_DECLARE_METATYPE(TransitionInfo)

// Query items in their order, decoded.
using QueryParameters = QList<QPair<QString, QString>>;

// What a route's page is made from: its location's path and query parameters and the
// navigation's extra map.
class TsParameters
{
public:
    TsParameters() = default;
    TsParameters(QVariantMap pathParameters, QueryParameters queryParameters, std::optional<QVariantMap> extra);

    // The value under name among the path parameters, then the query parameters, then
    // the extra map (a later source wins). A text comes through deserializeParam. A
    // missing name or a null value gives none.
    std::optional<QVariant> getParam(const QString &name) const;
    // The same, as a text; a value that is not a text counts as none.
    std::optional<QString> getText(const QString &name) const;

    const QVariantMap &pathParameters() const { return m_pathParameters; }
    const QueryParameters &queryParameters() const { return m_queryParameters; }
    const std::optional<QVariantMap> &extra() const { return m_extra; }

private:
    QVariantMap m_pathParameters;
    QueryParameters m_queryParameters;
    std::optional<QVariantMap> m_extra;
};

// The page a route shows, not made yet: its kind (the same kind on a refresh keeps the
// page that is shown, with its state) and how to make it.
struct TsPageContent
{
    QByteArray kind;
    std::function<QWidget *()> make;
};

template<typename Page>
TsPageContent pageOf()
{
    return {Page::staticMetaObject.className(), [] { return new Page(); }};
}

// One entry of a route table. A path segment ":name" is a path parameter.
struct TsRoute
{
    QString name;
    QString path;
    bool requireAuth = false;
    std::function<TsPageContent(const TsParameters &)> builder;
};

// Told of every change of the page stack.
class TsRouteObserver : public QObject
{
    Q_OBJECT
signals:
    void didPush(QWidget *page, QWidget *previousPage);
    void didPop(QWidget *page, QWidget *previousPage);
    void didReplace(QWidget *page, QWidget *previousPage);
};

// A stack of pages over a QStackedWidget, reached by location or route name. A go
// replaces the stack; a push puts a page on top of it. Every notification of the
// notifier re-evaluates the stack at the next turn of the event loop: a page whose
// content changed is made again, the others keep their state. While the splash shows
// or no authentication event has come, every page is the loading page.
class TsRouter : public QObject
{
    Q_OBJECT
public:
    TsRouter(QList<TsRoute> routes, AppStateNotifier &notifier,
             std::function<TsPageContent(const TsParameters &)> errorBuilder, const QString &initialLocation,
             QList<TsRouteObserver *> observers, QObject *parent = nullptr);
    ~TsRouter() override;

    // The router whose view holds the context, else the router made last.
    static TsRouter *of(const QWidget *context);

    // The widget that shows the top page; whoever places it owns it.
    QStackedWidget *view() const;
    AppStateNotifier &notifier() const { return m_notifier; }

    void go(const QString &location, const std::optional<QVariantMap> &extra = std::nullopt);
    void goNamed(const QString &name, const QVariantMap &pathParameters = {},
                 const QueryParameters &queryParameters = {}, const std::optional<QVariantMap> &extra = std::nullopt);
    // Shows the page at once; the task ends with the value the page is popped with (an
    // invalid value when the page goes without one, as when a go replaces the stack), at
    // a later turn of the event loop. Nobody needs to await it.
    QCoro::Task<QVariant> push(const QString &location, const std::optional<QVariantMap> &extra = std::nullopt);
    QCoro::Task<QVariant> pushNamed(const QString &name, const QVariantMap &pathParameters = {},
                                    const QueryParameters &queryParameters = {},
                                    const std::optional<QVariantMap> &extra = std::nullopt);
    // A push that showed nothing: ends at once with an invalid value.
    static QCoro::Task<QVariant> noPopResult();
    bool canPop() const;
    // Pops the top page; the only page is never popped. The page below takes clicks and
    // keys at once: a page that came in with a transition is seen to fade out over it,
    // but only as a picture that takes no input.
    void pop(const QVariant &result = {});

    // The location of a route by name, with its path parameters filled in and the query
    // appended. Empty when the name is not in the table.
    QString namedLocation(const QString &name, const QVariantMap &pathParameters = {},
                          const QueryParameters &queryParameters = {}) const;

    // The location of the top page (after a push, the pushed page's).
    QString location() const;
    QStringList locations() const;
    // The route name of the top page; empty for the error page.
    QString currentRouteName() const;
    // What the top entry shows: the page or the loading page.
    QWidget *currentPage() const;

    PreparedAuthEvent prepareAuthEvent() { return m_notifier.prepareAuthEvent(); }
    void clearRedirectLocation() { m_notifier.clearRedirectLocation(); }

signals:
    // The stack was re-evaluated after a notification.
    void refreshed();

private:
    struct Entry;
    std::unique_ptr<Entry> entryFor(const QString &location, const std::optional<QVariantMap> &extra) const;
    TsPageContent contentOf(const Entry &entry) const;
    void show(Entry &entry);
    void fadeIn(QWidget *page, int durationMs);
    void removePage(Entry &entry, bool reverseTransition);
    void scheduleRefresh();
    void refresh();
    void notifyObservers(void (TsRouteObserver::*signal)(QWidget *, QWidget *), QWidget *page, QWidget *previous);

    QList<TsRoute> m_routes;
    AppStateNotifier &m_notifier;
    std::function<TsPageContent(const TsParameters &)> m_errorBuilder;
    QList<QPointer<TsRouteObserver>> m_observers;
    QPointer<QStackedWidget> m_view;
    std::vector<std::unique_ptr<Entry>> m_stack;
    bool m_refreshScheduled = false;
};
