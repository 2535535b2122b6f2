/*
 * Prepares and saves pictures of a window in each language and theme. applyScreenShotLook()
 * changes the look, and saveScreenShot() turns the event loop until the layouts are quiet before
 * it grabs the window. Quiet is measured by an event filter on the application that counts layout
 * requests.
 */
#include "screen_shots.h"

#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTest>
#include <QWidget>

namespace {

// Counts the layout requests the application delivers while it lives.
class LayoutRequestCounter : public QObject
{
public:
    LayoutRequestCounter() { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        // False lets the event go on to its receiver; true would swallow the very layout work
        // being waited for.
        return false;
    }
};

} // namespace

// Each turn compares the count before and after it: from 3 to 5 means two requests were delivered,
// so another turn follows. The limit of 100 turns ends the wait even for a screen that keeps
// asking.
void settleLayouts()
{
    LayoutRequestCounter requests;
    // processEvents() alone can leave deleteLater() objects alive, so their events are sent
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int turn = 0; turn < 100; ++turn) {
        const int before = requests.count;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A turn that only posts layout requests (a queued refresh that shows or hides
        // widgets) must not end the wait with them still pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (requests.count == before)
            return;
    }
}

void addScreenShotRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("dark");
    for (const char *language : {"en", "ar"})
        for (bool dark : {false, true})
            QTest::addRow("%s-%s", language, dark ? "dark" : "light") << QString::fromLatin1(language) << dark;
}

QString screenShotFolder()
{
    return qEnvironmentVariable("ORVANE_SHOTS");
}

void applyScreenShotLook(QWidget *window, const QString &language, bool dark)
{
    setAppLanguage(window, language);
    setDarkModeSetting(window, dark ? ThemeMode::Dark : ThemeMode::Light);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    // Read after the switch above, so the colour belongs to the new theme.
    palette.setColor(QPalette::Window, TesselTheme::of(window).primaryBackground());
    window->setPalette(palette);
}

bool saveScreenShot(QWidget *window, const QString &name, const QString &language, bool dark)
{
    settleLayouts();
    const QString folder = screenShotFolder();
    QDir().mkpath(folder);
    return window->grab().save(
        QStringLiteral("%1/%2-%3-%4.png").arg(folder, name, language, dark ? QStringLiteral("dark") : QStringLiteral("light")));
}
