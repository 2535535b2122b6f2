#include "main.h"

#include "app_state.h"
#include "backend/firebase/firebase_config.h"
#include "backend/sqlite/sqlite_manager.h"
#include "my_app.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"
#include "tessel/util/resource_font.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

#include <exception>

namespace {

// The look every screen is drawn in: the same style on every platform (it follows the
// application palette), and the bundled fonts, with Epilogue as the default.
void bindToolkit()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    registerBundledFonts();
    TsTextStyle body = TesselTheme::epilogue(400);
    body.font.setPixelSize(14);
    QApplication::setFont(body.font);
}

} // namespace

std::optional<QString> orvaneMain(QMainWindow &window)
{
    try {
        bindToolkit();
        // The router always reports the location of the page pushed last; nothing to set.
        initFirebase();
        SQLiteManager::initialize();
        TesselTheme::initialize();
        TsLocalizations::initialize();
        TsAppState::instance().initializePersistedState();

        // The shell lives as long as the event loop; it goes while the application is
        // still whole, before exec() returns.
        QPointer<MyApp> shell = new MyApp(window);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [shell] { delete shell.data(); });
        shell->mainWindow()->show();
    } catch (const std::exception &error) {
        // The host prints the reason and shows it where there is a screen.
        return QStringLiteral("Orvane could not start: %1").arg(QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}
