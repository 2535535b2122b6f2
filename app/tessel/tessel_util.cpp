/*
 * Small helpers that screens share: a window width test, link opening, label alignment, a fade-out
 * picture, delayed refreshes and layout conversions. A link passes through trimming, strict
 * parsing and scheme rules before it reaches the system's opener, and each refusal on the way
 * returns a reason as text. The alignment and fade helpers attach child objects to widgets, which
 * watch them through event filters and go when their parent goes. Refreshes share one flag, kept
 * as a dynamic property on the view itself.
 */
#include "tessel_util.h"

#include "app_config.h"
#include "platform_services.h"
#include "url_opener.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantAnimation>

bool responsiveVisibility(const QWidget *view)
{
    if (!view)
        return true;
    // Measures the top-level window, so a narrow view inside a wide window still counts as wide:
    // 766 gives false, 767 gives true.
    return view->window()->width() >= 767;
}

namespace {

// The mail link without the fields that name files to attach, in any case and encoding.
QUrl withoutAttachments(QUrl url)
{
    QUrlQuery query(url);
    bool dropped = false;
    // queryItems() returns a list of its own, so removing from the query inside the loop does not
    // disturb the iteration.
    for (const auto &[key, value] : query.queryItems(QUrl::PrettyDecoded)) {
        // Brings the name to one form before comparing: "%20ATTACH" becomes "attach".
        const QString name = QUrl::fromPercentEncoding(key.toUtf8()).trimmed().toLower();
        if (name == QLatin1String("attach") || name == QLatin1String("attachment")) {
            // Removes by the key as the link spells it; the lower-case name would not match
            // "ATTACH".
            query.removeAllQueryItems(key);
            dropped = true;
        }
    }
    if (!dropped)
        return url;
    // A null query takes the "?" away too: "mailto:?attach=x" becomes "mailto:".
    if (query.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(query);
    return url;
}

} // namespace

LaunchUrlResult launchURL(const QString &text, LinkKind kind)
{
    auto failure = [](const QString &shown, const QString &reason) {
        return LaunchUrlResult{false, QStringLiteral("Could not launch ") + shown + QStringLiteral(": ") + reason};
    };
    // Strict mode rejects malformed text instead of repairing it, so surrounding spaces must be
    // trimmed first.
    QUrl url(text.trimmed(), QUrl::StrictMode);
    // A relative text such as "page/one" parses as a valid QUrl, hence the separate test for a
    // scheme.
    if (!url.isValid() || url.scheme().isEmpty())
        return failure(text, QStringLiteral("not a valid address"));
    // Taken before any mail fields are dropped, so an error shows the link as it was given.
    const QString shown = url.toString();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return failure(shown, QStringLiteral("the address names no host"));
        if (kind == LinkKind::SecurePage && !isPermittedServiceUrl(url))
            return failure(shown, QStringLiteral("the page does not use https"));
    } else if (scheme == QLatin1String("mailto") && kind == LinkKind::WebOrMail) {
        // A mailto link asked for as a SecurePage does not enter here; it falls to the next branch
        // and is refused.
        url = withoutAttachments(url);
    } else if (kind == LinkKind::SecurePage) {
        return failure(shown, QStringLiteral("the page does not use https"));
    } else {
        return failure(shown, QStringLiteral("links of the kind \"%1\" are not opened").arg(scheme));
    }
    // Without a browser (or mail program) the system takes nothing, and the caller must
    // not wait for a page that never opened.
    if (!PlatformServices::urlOpener().openUrl(url))
        return failure(shown, QStringLiteral("the system did not open it"));
    return LaunchUrlResult{true, QString()};
}

QString openServicePage(const QString &url)
{
    return launchURL(url, LinkKind::SecurePage).error;
}

namespace {

// Has a meta-object of its own, so that findChild() tells it from the label's other children.
class StartAlignment : public QObject
{
    Q_OBJECT
public:
    // The label owns this object, which serves both as the watcher of direction changes and as the
    // mark that the label already has one.
    explicit StartAlignment(QLabel *label) : QObject(label)
    {
        apply(label);
        label->installEventFilter(this);
    }

    static void apply(QLabel *label)
    {
        const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
        // Without AlignAbsolute Qt would mirror the horizontal flag in right-to-left layouts and
        // put AlignRight on the left.
        label->setAlignment((label->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | vertical);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            apply(static_cast<QLabel *>(watched));
        // Returning false lets the label handle the event as well.
        return false;
    }
};

} // namespace

void alignTextToStart(QLabel *label)
{
    if (label->findChild<StartAlignment *>(QString(), Qt::FindDirectChildrenOnly))
        StartAlignment::apply(label);
    else
        new StartAlignment(label);
}

void alignTextToStart(std::initializer_list<QLabel *> labels)
{
    for (QLabel *label : labels)
        alignTextToStart(label);
}

namespace {

// The picture fadeOutPictureOf lays: drawn at the opacity the fade has reached straight
// onto what lies under it. A graphics effect would first paint it again into a buffer of
// its own at every frame. Once what it covers takes another size, the picture shows a
// layout that is no more: it goes at once.
class FadingPicture : public QLabel
{
public:
    explicit FadingPicture(QWidget *parent) : QLabel(parent) { parent->installEventFilter(this); }

    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The visibility test makes this run once: after hide() further resizes are ignored until
        // deleteLater() takes effect.
        if (watched == parent() && event->type() == QEvent::Resize && isVisible()) {
            hide();
            deleteLater();
        }
        return QLabel::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, pixmap());
    }

private:
    double m_opacity = 1.0;
};

} // namespace

QLabel *fadeOutPictureOf(QWidget *widget, int durationMs)
{
    const bool window = widget->isWindow();
    // A window has no parent to hold a sibling picture, so there the picture becomes a child of
    // the window itself.
    auto *picture = new FadingPicture(window ? widget : widget->parentWidget());
    // Grabbed while the picture is still hidden; once shown over a window it would appear in its
    // own image.
    picture->setPixmap(widget->grab());
    picture->setGeometry(window ? widget->rect() : widget->geometry());
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setFocusPolicy(Qt::NoFocus);
    picture->show();
    picture->raise();
    // Owned by the picture, so the animation stops with it if a resize ends the fade early.
    auto *fade = new QVariantAnimation(picture);
    fade->setDuration(durationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QVariantAnimation::valueChanged, picture,
                     [picture](const QVariant &opacity) { picture->setOpacity(opacity.toDouble()); });
    QObject::connect(fade, &QVariantAnimation::finished, picture, &QObject::deleteLater);
    fade->start();
    return picture;
}

void scheduleRefresh(QWidget *view, std::function<void()> refresh)
{
    // Marks a refresh as queued. Later asks in the same turn are dropped with their functions: the
    // first one given is the one that runs.
    static const char *const pending = "_tsRefreshPending";
    if (!view || view->property(pending).toBool())
        return;
    view->setProperty(pending, true);
    // With the view as context object, Qt drops the call if the view is destroyed first.
    QTimer::singleShot(0, view, [view, refresh = std::move(refresh)] {
        // Cleared before refresh() runs, so that a refresh can itself ask for another one.
        view->setProperty(pending, QVariant());
        refresh();
    });
}

// Three items a, b, c give a, s1, b, s2, c; with none or one, makeSeparator is not called.
QList<QWidget *> divide(const QList<QWidget *> &items, const std::function<QWidget *()> &makeSeparator)
{
    QList<QWidget *> result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            result.append(makeSeparator());
        result.append(items.at(i));
    }
    return result;
}

QString controllerText(const QLineEdit *controller)
{
    return controller ? controller->text() : QString();
}

QString controllerText(const QPlainTextEdit *controller)
{
    return controller ? controller->toPlainText() : QString();
}

QString controllerText(const QTextEdit *controller)
{
    return controller ? controller->toPlainText() : QString();
}

// Start means left in a row but top in a column; the flags are not marked absolute.
Qt::Alignment vellumValue(TsMainAxisAlignment alignment, Qt::Orientation mainAxis)
{
    const bool row = mainAxis == Qt::Horizontal;
    switch (alignment) {
    case TsMainAxisAlignment::start:
        return row ? Qt::AlignLeft : Qt::AlignTop;
    case TsMainAxisAlignment::center:
        return row ? Qt::AlignHCenter : Qt::AlignVCenter;
    case TsMainAxisAlignment::end:
        return row ? Qt::AlignRight : Qt::AlignBottom;
    case TsMainAxisAlignment::spaceAround:
    case TsMainAxisAlignment::spaceEvenly:
    case TsMainAxisAlignment::spaceBetween:
        break;
    }
    return Qt::Alignment();
}

// The axes swap against the main-axis version: start is top in a row and left in a column. A
// column has no shared baseline, so baseline gives left there, like start.
Qt::Alignment vellumValue(TsCrossAxisAlignment alignment, Qt::Orientation mainAxis)
{
    const bool row = mainAxis == Qt::Horizontal;
    switch (alignment) {
    case TsCrossAxisAlignment::start:
        return row ? Qt::AlignTop : Qt::AlignLeft;
    case TsCrossAxisAlignment::center:
        return row ? Qt::AlignVCenter : Qt::AlignHCenter;
    case TsCrossAxisAlignment::end:
        return row ? Qt::AlignBottom : Qt::AlignRight;
    case TsCrossAxisAlignment::baseline:
        return row ? Qt::AlignBaseline : Qt::AlignLeft;
    case TsCrossAxisAlignment::stretch:
        break;
    }
    return Qt::Alignment();
}

#include "tessel_util.moc"
