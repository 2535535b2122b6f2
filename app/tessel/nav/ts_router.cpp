/*
 * Keeps a stack of entries, one for each open location, beside a QStackedWidget that holds their
 * pages. A location is parsed, matched against the route table and turned into an Entry; contentOf
 * then chooses loading, route or error content, and show makes the widget. go clears the stack
 * first, push adds on top and pop takes the top off, and the observers hear of it after the stack
 * has changed. A change of the notifier schedules one refresh, which runs all entries through show
 * again. A pushed entry also carries the TsPushResult its pusher's task waits on.
 */
#include "ts_router.h"

#include "app_timings.h"
#include "next_signal.h"
#include "tessel/heap_release.h"
#include "tessel/nav/loading_page.h"
#include "tessel/nav/serialization_util.h"
#include "tessel/tessel_util.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLoggingCategory>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcRouter, "orvane.router", QtInfoMsg)

// Carries the value a pushed page is popped with to the pusher's task, which resumes at
// a later turn of the event loop, never inside a change of the stack.
class TsPushResult : public QObject
{
    Q_OBJECT
signals:
    void popped(const QVariant &result);
};

namespace {

// The shared pointer is taken by value so that the waiting coroutine owns a share of the object:
// the entry drops its own share right after emitting.
QCoro::Task<QVariant> awaitPopResult(std::shared_ptr<TsPushResult> pushResult)
{
    TsPushResult *result = pushResult.get();
    // Nothing when the program's tasks end before the page went.
    const std::optional<QVariant> popped = co_await nextSignal(result, &TsPushResult::popped);
    co_return popped.value_or(QVariant());
}

const char *const kRouterProperty = "_tsRouter";
// All entries share this kind while loading, so a refresh that still finds them loading keeps the
// spinner pages they have.
const QByteArray kLoadingKind = QByteArrayLiteral("loading");

// A QPointer turns null when its router is destroyed, so TsRouter::of gives null then and not a
// stale pointer.
QPointer<TsRouter> &latestRouter()
{
    static QPointer<TsRouter> router;
    return router;
}

// Gives one form to compare: a leading slash and no trailing one. "items/" becomes "/items", an
// empty text becomes "/", and the size check keeps "/" itself from being chopped away.
QString normalisedPath(QString path)
{
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Keeps a query name or value in one piece when the location is parsed again: "a&b" is written as
// "a%26b", which holds no separator.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString decoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

struct ParsedLocation
{
    QString path;
    QueryParameters query;
};

ParsedLocation parseLocation(const QString &location)
{
    QString rest = location;
    // The fragment is cut before the query is looked for, so a question mark behind the "#" does
    // not start a query.
    if (const qsizetype fragment = rest.indexOf(QLatin1Char('#')); fragment >= 0)
        rest.truncate(fragment);
    ParsedLocation parsed;
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    parsed.path = normalisedPath(decoded(question >= 0 ? rest.left(question) : rest));
    if (question < 0)
        return parsed;
    // Items are split first and decoded afterwards, so an encoded "&" or "=" stays part of its
    // text. Only the first "=" divides an item: "a=b=c" gives the name "a" and the value "b=c". A
    // "+" is left as it is, since percent decoding does not make it a space.
    for (const QString &item : rest.mid(question + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            parsed.query.append({decoded(item), QString()});
        else
            parsed.query.append({decoded(item.left(equals)), decoded(item.mid(equals + 1))});
    }
    return parsed;
}

// The path parameters of path under the route's pattern, or none when it does not match.
std::optional<QVariantMap> matchPath(const QString &pattern, const QString &path)
{
    // Both paths begin with a slash, so both lists begin with an empty segment that matches
    // itself. The pattern "/item/:id" and the path "/item/7" give three segments each and the
    // parameter id = "7".
    const QStringList want = normalisedPath(pattern).split(QLatin1Char('/'));
    const QStringList have = path.split(QLatin1Char('/'));
    // A pattern has to cover the whole path; a shared beginning is not a match.
    if (want.size() != have.size())
        return std::nullopt;
    QVariantMap parameters;
    for (qsizetype i = 0; i < want.size(); ++i) {
        // An empty segment does not fill a parameter: it falls through to the comparison, differs
        // from ":id" and ends the match.
        if (want[i].startsWith(QLatin1Char(':')) && !have[i].isEmpty())
            parameters.insert(want[i].mid(1), have[i]);
        else if (want[i] != have[i])
            return std::nullopt;
    }
    return parameters;
}

// An extra map that lacks the key, or holds something there that does not convert, is treated like
// no map at all.
TransitionInfo transitionOf(const std::optional<QVariantMap> &extra)
{
    if (extra) {
        const QVariant info = extra->value(TransitionInfo::transitionInfoKey());
        if (info.canConvert<TransitionInfo>())
            return info.value<TransitionInfo>();
    }
    return TransitionInfo::appDefault();
}

} // namespace

TsParameters::TsParameters(QVariantMap pathParameters, QueryParameters queryParameters,
                           std::optional<QVariantMap> extra)
    : m_pathParameters(std::move(pathParameters))
    , m_queryParameters(std::move(queryParameters))
    , m_extra(std::move(extra))
{
}

std::optional<QVariant> TsParameters::getParam(const QString &name) const
{
    std::optional<QVariant> value;
    if (m_pathParameters.contains(name))
        value = m_pathParameters.value(name);
    for (const auto &[key, text] : m_queryParameters) {
        if (key == name)
            value = text; // the last of repeated names
    }
    if (m_extra && m_extra->contains(name))
        value = m_extra->value(name);
    // Checked only after the three sources are merged, so a null in the extra map also hides a
    // path or query value of the same name.
    if (!value || value->isNull())
        return std::nullopt;
    // Only texts pass through deserializeParam; other types from the extra map are returned as
    // they were put in.
    if (value->typeId() == QMetaType::QString) {
        const std::optional<QString> text = deserializeParam(value->toString());
        return text ? std::optional<QVariant>(*text) : std::nullopt;
    }
    return value;
}

std::optional<QString> TsParameters::getText(const QString &name) const
{
    const std::optional<QVariant> value = getParam(name);
    if (!value || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}

// One level of the stack: what was asked for, which content is shown for it now, and who waits for
// it to end. It outlives its widget when a refresh swaps the loading page for the real one.
struct TsRouter::Entry
{
    // Points into m_routes, which is filled once in the constructor and not changed later, so the
    // pointer stays valid.
    const TsRoute *route = nullptr; // none: the error page
    QString location;
    TsParameters parameters;
    TransitionInfo transition;
    // The kind of the content now in page; show compares it with the new content to decide whether
    // the widget may stay.
    QByteArray kind;
    // The view is the widget's parent and may be destroyed first; the QPointer is null then.
    QPointer<QWidget> page;
    std::shared_ptr<TsPushResult> pushResult;

    // A page that goes without a result still ends its pusher's wait.
    ~Entry() { complete(QVariant()); }

    // Reports at most once, because the result object is let go after the first report. pop
    // therefore completes with its value first, and the destructor's own call then finds nothing
    // to do.
    void complete(const QVariant &result)
    {
        if (!pushResult)
            return;
        emit pushResult->popped(result);
        pushResult.reset();
    }
};

TsRouter::TsRouter(QList<TsRoute> routes, AppStateNotifier &notifier,
                   std::function<TsPageContent(const TsParameters &)> errorBuilder, const QString &initialLocation,
                   QList<TsRouteObserver *> observers, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_notifier(notifier)
    , m_errorBuilder(std::move(errorBuilder))
    , m_view(new QStackedWidget())
{
    // Observers are held by QPointer and not owned, so one may be destroyed before the router.
    for (TsRouteObserver *observer : observers)
        m_observers.append(observer);
    m_view->setObjectName(QStringLiteral("tsRouterView"));
    // This property on the view is what TsRouter::of looks for as it climbs from a page through
    // its parents.
    m_view->setProperty(kRouterProperty, QVariant::fromValue<QObject *>(this));
    latestRouter() = this;
    connect(&m_notifier, &AppStateNotifier::changed, this, &TsRouter::scheduleRefresh);
    // What the replaced page held goes back to the system once the new one has settled.
    connect(m_view, &QStackedWidget::currentChanged, this, &releaseFreedHeapSoon);
    // Comes last, because it shows a page and tells the observers, so the view and the observer
    // list have to be ready.
    go(initialLocation);
}

TsRouter::~TsRouter()
{
    for (const auto &entry : m_stack)
        entry->complete(QVariant());
    // A view that was placed in a window belongs to its parent; only one that nobody placed is
    // deleted here. If the parent went first, m_view is already null.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

// A null context skips the loop and gets the router made last, as does a widget outside any
// router's view.
TsRouter *TsRouter::of(const QWidget *context)
{
    for (const QWidget *widget = context; widget; widget = widget->parentWidget()) {
        if (auto *router = qobject_cast<TsRouter *>(widget->property(kRouterProperty).value<QObject *>()))
            return router;
    }
    return latestRouter().data();
}

QStackedWidget *TsRouter::view() const
{
    return m_view.data();
}

std::unique_ptr<TsRouter::Entry> TsRouter::entryFor(const QString &location,
                                                    const std::optional<QVariantMap> &extra) const
{
    const ParsedLocation parsed = parseLocation(location);
    auto entry = std::make_unique<Entry>();
    entry->location = location;
    entry->transition = transitionOf(extra);
    QVariantMap pathParameters;
    // The first match in table order wins, so a fixed path such as "/item/new" has to stand before
    // "/item/:id" to be reached.
    for (const TsRoute &route : m_routes) {
        if (const std::optional<QVariantMap> matched = matchPath(route.path, parsed.path)) {
            entry->route = &route;
            pathParameters = *matched;
            break;
        }
    }
    if (!entry->route)
        qCInfo(lcRouter).noquote() << "no route for" << location << "- showing the error page";
    // Set even without a route, so the error builder also gets the query and the extra map.
    entry->parameters = TsParameters(pathParameters, parsed.query, extra);
    return entry;
}

TsPageContent TsRouter::contentOf(const Entry &entry) const
{
    // Asked before the route is looked at: no builder runs while loading, and an unknown location
    // also shows the loading page first.
    if (!m_notifier.authUser() || m_notifier.splashShowing())
        return {kLoadingKind, &createLoadingPage};
    return entry.route ? entry.route->builder(entry.parameters) : m_errorBuilder(entry.parameters);
}

// Makes the entry's page when it is missing or its content changed, in the entry's place.
void TsRouter::show(Entry &entry)
{
    const TsPageContent content = contentOf(entry);
    // Only the kind is compared, not the content itself. A builder that wants its page made again
    // on a refresh has to return a different kind.
    if (entry.page && entry.kind == content.kind)
        return;
    QWidget *old = entry.page.data();
    entry.kind = content.kind;
    entry.page = content.make();
    // The new page takes the old one's index, and a page without a predecessor goes to the end, so
    // the order in the view follows the order of the stack.
    const int index = old ? m_view->indexOf(old) : m_view->count();
    const bool wasCurrent = old && m_view->currentWidget() == old;
    m_view->insertWidget(index, entry.page);
    if (old) {
        // removeWidget neither deletes the page nor takes it from its parent, so both are seen to
        // here. deleteLater lets a handler of the old page that is still running return first.
        m_view->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    if (wasCurrent)
        m_view->setCurrentWidget(entry.page);
}

void TsRouter::fadeIn(QWidget *page, int durationMs)
{
    if (!appTimings().animationsEnabled || durationMs <= 0)
        return;
    // The effect and the animation both belong to the page, so a page deleted in the middle of its
    // fade takes them along.
    auto *opacity = new QGraphicsOpacityEffect(page);
    opacity->setOpacity(0.0);
    page->setGraphicsEffect(opacity);
    auto *fade = new QPropertyAnimation(opacity, "opacity", page);
    fade->setDuration(durationMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Removing the effect at the end deletes it and lets the page paint directly again.
    connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Takes the entry's page out of the stack and deletes it. A page that came in with a
// transition of its own leaves as a picture of it that fades out over the page below:
// the page itself goes at once, so that while it fades nothing of it takes a click or a
// key (a second click on its back arrow would go back a second page), and the page
// below takes them from the start.
void TsRouter::removePage(Entry &entry, bool reverseTransition)
{
    QWidget *page = entry.page.data();
    if (!page)
        return;
    const int durationMs = appTimings().pageTransitionMs;
    // go passes false, so only a pop leaves a picture behind. It also needs a page that came in
    // with a transition, animations that are on and a visible view. The picture is made while the
    // page is still in the view.
    if (reverseTransition && entry.transition.hasTransition && appTimings().animationsEnabled && durationMs > 0
        && m_view->isVisible())
        fadeOutPictureOf(page, durationMs)->setObjectName(QStringLiteral("leavingPagePicture"));
    m_view->removeWidget(page);
    page->hide();
    page->deleteLater();
}

void TsRouter::go(const QString &location, const std::optional<QVariantMap> &extra)
{
    if (!m_view)
        return; // the view went with the window
    qCInfo(lcRouter).noquote() << "going to" << location;
    std::unique_ptr<Entry> entry = entryFor(location, extra);
    // Still a live widget when the observers get it below, since removePage only deletes it at a
    // later turn of the event loop.
    QWidget *previous = currentPage();
    // Pushers waiting on any of the old pages get an invalid value, and the view is emptied before
    // the new page goes in.
    for (const auto &old : m_stack) {
        old->complete(QVariant());
        removePage(*old, false);
    }
    m_stack.clear();
    show(*entry);
    m_view->setCurrentWidget(entry->page);
    // Without a transition the duration passed is 0, and fadeIn returns at once.
    fadeIn(entry->page, entry->transition.hasTransition ? entry->transition.durationMs : 0);
    // Read before the move, which leaves entry empty.
    QWidget *page = entry->page;
    m_stack.push_back(std::move(entry));
    notifyObservers(&TsRouteObserver::didReplace, page, previous);
}

void TsRouter::goNamed(const QString &name, const QVariantMap &pathParameters, const QueryParameters &queryParameters,
                       const std::optional<QVariantMap> &extra)
{
    const QString location = namedLocation(name, pathParameters, queryParameters);
    // A known route gives at least "/", so an empty location can only mean an unknown name.
    if (location.isEmpty()) {
        qCCritical(lcRouter).noquote() << "no route named" << name;
        return;
    }
    go(location, extra);
}

QCoro::Task<QVariant> TsRouter::noPopResult()
{
    co_return QVariant();
}

// An ordinary function that returns a task, not a coroutine itself: the page is shown before it
// returns, even if the caller drops the task.
QCoro::Task<QVariant> TsRouter::push(const QString &location, const std::optional<QVariantMap> &extra)
{
    if (!m_view)
        return noPopResult(); // the view went with the window
    qCInfo(lcRouter).noquote() << "pushing" << location;
    std::unique_ptr<Entry> entry = entryFor(location, extra);
    // Deleted later: the last owner may let go of it inside its own queued signal.
    entry->pushResult = std::shared_ptr<TsPushResult>(new TsPushResult,
                                                      [](TsPushResult *object) { object->deleteLater(); });
    // A QCoro task starts running when it is called, so the wait is set up before the page is
    // made. A signal is not repeated for a late listener, so a wait begun later could miss the
    // pop.
    QCoro::Task<QVariant> popResult = awaitPopResult(entry->pushResult);
    QWidget *previous = currentPage();
    show(*entry);
    m_view->setCurrentWidget(entry->page);
    fadeIn(entry->page, entry->transition.hasTransition ? entry->transition.durationMs : 0);
    QWidget *page = entry->page;
    m_stack.push_back(std::move(entry));
    // Sent once the entry is on the stack, so an observer that asks for currentPage or location
    // sees the pushed page.
    notifyObservers(&TsRouteObserver::didPush, page, previous);
    return popResult;
}

QCoro::Task<QVariant> TsRouter::pushNamed(const QString &name, const QVariantMap &pathParameters,
                                          const QueryParameters &queryParameters,
                                          const std::optional<QVariantMap> &extra)
{
    const QString location = namedLocation(name, pathParameters, queryParameters);
    if (location.isEmpty()) {
        qCCritical(lcRouter).noquote() << "no route named" << name;
        return noPopResult();
    }
    return push(location, extra);
}

bool TsRouter::canPop() const
{
    // The bottom entry does not count, so a stack of one answers false.
    return m_stack.size() > 1;
}

void TsRouter::pop(const QVariant &result)
{
    if (!m_view)
        return; // the view went with the window
    if (!canPop())
        return;
    // The entry leaves the stack first, so currentPage, location and canPop already describe the
    // page below while the rest runs. It is held here until the end of the function, as its page
    // and result are still needed.
    std::unique_ptr<Entry> top = std::move(m_stack.back());
    m_stack.pop_back();
    qCInfo(lcRouter).noquote() << "popping" << top->location;
    // The page below is brought to the front before the top one is removed, so the view does not
    // have to choose a page by itself.
    m_view->setCurrentWidget(m_stack.back()->page);
    // Kept for the observers; the widget is hidden by then but not yet deleted.
    QWidget *popped = top->page;
    removePage(*top, true);
    top->complete(result);
    notifyObservers(&TsRouteObserver::didPop, popped, currentPage());
}

QString TsRouter::namedLocation(const QString &name, const QVariantMap &pathParameters,
                                const QueryParameters &queryParameters) const
{
    // Names are compared exactly, and the first route with the name wins.
    const auto route = std::find_if(m_routes.cbegin(), m_routes.cend(),
                                    [&](const TsRoute &r) { return r.name == name; });
    if (route == m_routes.cend())
        return QString();
    // Works segment by segment: the path "/item/:id" with id = 7 and a query item tab = "a b"
    // becomes "/item/7?tab=a%20b". Fixed segments are copied as the table has them.
    QStringList segments = normalisedPath(route->path).split(QLatin1Char('/'));
    for (QString &segment : segments) {
        // A parameter that is not in the map leaves its segment empty.
        if (segment.startsWith(QLatin1Char(':')))
            segment = encoded(pathParameters.value(segment.mid(1)).toString());
    }
    QString location = segments.join(QLatin1Char('/'));
    if (location.isEmpty())
        location = QStringLiteral("/");
    QStringList items;
    for (const auto &[key, value] : queryParameters)
        items.append(encoded(key) + QLatin1Char('=') + encoded(value));
    if (!items.isEmpty())
        location += QLatin1Char('?') + items.join(QLatin1Char('&'));
    return location;
}

QString TsRouter::location() const
{
    // The text as it was given to go or push, with its query and not normalised.
    return m_stack.empty() ? QString() : m_stack.back()->location;
}

QStringList TsRouter::locations() const
{
    QStringList all;
    for (const auto &entry : m_stack)
        all.append(entry->location);
    return all;
}

QString TsRouter::currentRouteName() const
{
    if (m_stack.empty() || !m_stack.back()->route)
        return QString();
    return m_stack.back()->route->name;
}

QWidget *TsRouter::currentPage() const
{
    // Also null when the page was destroyed along with the view.
    return m_stack.empty() ? nullptr : m_stack.back()->page.data();
}

void TsRouter::scheduleRefresh()
{
    // Several notifications in one turn lead to a single refresh, which runs after the code that
    // caused them has returned. A router destroyed before then cancels the timer call.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, &TsRouter::refresh);
}

void TsRouter::refresh()
{
    // Cleared before the pages are made, so a notification that arrives meanwhile schedules
    // another refresh and is not lost.
    m_refreshScheduled = false;
    if (!m_view)
        return;
    // Pages lower in the stack are brought up to date too, so a later pop does not uncover a
    // loading page that is out of date.
    for (const auto &entry : m_stack)
        show(*entry);
    if (!m_stack.empty())
        m_view->setCurrentWidget(m_stack.back()->page);
    emit refreshed();
}

// The signal comes in as a member pointer, so push, pop and replace share this one loop.
void TsRouter::notifyObservers(void (TsRouteObserver::*signal)(QWidget *, QWidget *), QWidget *page, QWidget *previous)
{
    for (const QPointer<TsRouteObserver> &observer : std::as_const(m_observers)) {
        // An observer destroyed since the constructor reads as null and is passed over.
        if (observer)
            emit(observer->*signal)(page, previous);
    }
}

#include "ts_router.moc"
