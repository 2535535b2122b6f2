#pragma once

// Everything a screen needs from the framework's helpers: the GUI-free ones (JSON paths,
// conversions and numbers, dates) and the view helpers declared here.
#include "tessel/ts_builtin_enums.h"
#include "tessel/util/conversions.h"
#include "tessel/util/dates.h"
#include "tessel/util/json_path.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <utility>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

// False while the window holding the view is narrower than 767 logical pixels.
bool responsiveVisibility(const QWidget *view);

struct LaunchUrlResult
{
    bool opened = false; // the system's handler took the link
    QString error;       // "Could not launch <url>: <reason>" unless opened, for the log
    bool failed() const { return !opened; }
};

// What a link may be: a web or mail link (in an answer, the maker's site), or the page of
// a service (a checkout, a payment or an update page), which must come over https; plain
// http only from this machine (the dev server).
enum class LinkKind {
    WebOrMail,
    SecurePage,
};

// Opens a link with the system's handler (PlatformServices::urlOpener()). Only http,
// https (both with a host) and mailto links are opened, and for a SecurePage only https
// (or http to this machine); any other text fails with an error the screen can show. A
// mailto link loses its "attach" and "attachment" fields, with which a mail program
// would attach a file of the user's to the mail. A system that takes no link (no
// browser) fails too: a failure always carries its reason.
LaunchUrlResult launchURL(const QString &url, LinkKind kind = LinkKind::WebOrMail);

// Opens the page of a service (LinkKind::SecurePage) and gives why it could not (never
// empty then), or the empty text once it opened: what the checkout actions take to open
// their page.
QString openServicePage(const QString &url);

// Keeps the label's text at the start of its reading direction (the right in right to
// left), whatever script the text is in; Qt would align a Latin text to the left in an
// Arabic screen. Follows later changes of the direction; the vertical alignment stays.
// Calling it again for the same label only re-applies the alignment.
void alignTextToStart(QLabel *label);
void alignTextToStart(std::initializer_list<QLabel *> labels);

// Lays a picture of the widget as it looks now over the place it fills (over the whole
// of it for a window), fades the picture out over the given time and deletes it. The
// picture takes no mouse or keyboard input: what lies under it takes them at once, and
// the widget itself may change, hide or go meanwhile. Works on a hidden widget too. The
// fade ends at once when the picture's parent (the window, for a window) is resized.
// Gives the picture.
QLabel *fadeOutPictureOf(QWidget *widget, int durationMs);

// Asks for one refresh() of the view at the next turn of the event loop; several asks in
// one turn give one refresh, and none runs once the view is gone.
void scheduleRefresh(QWidget *view, std::function<void()> refresh);

// Applies a change to a view's state and has the view refresh, but only while the view
// lives: when it was closed (for instance while an action awaited), nothing runs.
// View needs a public refresh(); the refresh runs at the next turn of the event loop.
// Returns whether the view was still there.
template<class View, class Change>
bool safeSetState(const QPointer<View> &view, Change &&change)
{
    if (view.isNull())
        return false;
    std::forward<Change>(change)();
    if (view.isNull()) // the change may have closed it
        return false;
    scheduleRefresh(view.data(), [v = view] {
        if (v)
            v->refresh();
    });
    return true;
}

template<class View>
bool safeSetState(const QPointer<View> &view)
{
    return safeSetState(view, [] {});
}

// From inside the view itself (nothing awaited since it was known to live).
template<class View, class Change>
bool safeSetState(View *view, Change &&change)
{
    return safeSetState(QPointer<View>(view), std::forward<Change>(change));
}

// A widget can sit in one place only, so widget lists get a fresh separator at each gap.
QList<QWidget *> divide(const QList<QWidget *> &items, const std::function<QWidget *()> &makeSeparator);

// The current text of a text controller, or the empty text when there is none.
QString controllerText(const QLineEdit *controller);
QString controllerText(const QPlainTextEdit *controller);
QString controllerText(const QTextEdit *controller);

// The layout alignment of the same name along a row's (Qt::Horizontal) or column's
// (Qt::Vertical) main axis. The three space* values have no alignment of their own
// and give an empty alignment: the layout spreads the children.
Qt::Alignment vellumValue(TsMainAxisAlignment alignment, Qt::Orientation mainAxis = Qt::Horizontal);
// Across the main axis; stretch gives an empty alignment (the child fills the space).
Qt::Alignment vellumValue(TsCrossAxisAlignment alignment, Qt::Orientation mainAxis = Qt::Horizontal);
