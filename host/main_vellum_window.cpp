/*
 * Keeps the main window's place across runs as one JSON text in the preferences. The constructor
 * restores it, or falls back to the default rectangle when the text is absent, unusable or points
 * off the connected screens. On aboutToQuit the current place is written back through the same
 * preferences store, which the window only refers to and which must therefore outlive it.
 */
#include "main_vellum_window.h"

#include "app_preferences.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include <optional>

namespace {

struct KeptGeometry
{
    QRect rect;
    bool maximized = false;
};

// Malformed JSON needs no check of its own: it gives an empty object, which fails the test for the
// four keys.
std::optional<KeptGeometry> parseKept(const QString &text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    for (const char *key : {"x", "y", "width", "height"}) {
        if (!object.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    }
    const QRect rect(object.value(QLatin1String("x")).toInt(), object.value(QLatin1String("y")).toInt(),
                     object.value(QLatin1String("width")).toInt(), object.value(QLatin1String("height")).toInt());
    // toInt gives 0 for a number that is not whole, so a width of 800.5 is refused here too.
    if (rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return KeptGeometry{rect, object.value(QLatin1String("maximized")).toBool()};
}

// A window whose centre is on no screen (a monitor unplugged since, a smaller layout)
// could not be reached to move it back.
bool liesOnAConnectedScreen(const QRect &rect)
{
    return QGuiApplication::screenAt(rect.center()) != nullptr;
}

} // namespace

MainVellumWindow::MainVellumWindow(PreferencesStore &preferences)
    : m_preferences(preferences)
{
    restoreKeptGeometry();
    // aboutToQuit comes for every way of quitting: the last window closed, quit(), a logout.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainVellumWindow::keepGeometry);
}

QRect MainVellumWindow::defaultGeometry()
{
    // On a 1920 x 1080 available area starting at 0,0 the corner lands at 320,140. Without a
    // primary screen the rectangle stays at 0,0.
    QRect rect(0, 0, 1280, 800);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        rect.moveCenter(screen->availableGeometry().center());
    return rect;
}

void MainVellumWindow::keepGeometry()
{
    // For a maximized window this is the place it returns to, not the full-screen size; geometry()
    // serves when no normal place is known.
    const QRect rect = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QJsonObject object{{QStringLiteral("x"), rect.x()},
                             {QStringLiteral("y"), rect.y()},
                             {QStringLiteral("width"), rect.width()},
                             {QStringLiteral("height"), rect.height()},
                             {QStringLiteral("maximized"), isMaximized()}};
    AppPreferences::windowGeometry.write(m_preferences,
                                         QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void MainVellumWindow::restoreKeptGeometry()
{
    const std::optional<QString> text = AppPreferences::windowGeometry.read(m_preferences);
    const std::optional<KeptGeometry> kept = text ? parseKept(*text) : std::nullopt;
    if (!kept || !liesOnAConnectedScreen(kept->rect)) {
        setGeometry(defaultGeometry());
        return;
    }
    setGeometry(kept->rect);
    // Set after the geometry, so that leaving the maximized state returns to the kept rectangle.
    if (kept->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}
