#include "host_main.h"

#include "app_config.h"
#include "detached_task.h"
#include "first_paint_reporter.h"
#include "heap_tuning.h"
#include "main.h"
#include "main_vellum_window.h"
#include "platform_services.h"
#include "register_native_plugins.h"
#include "tessel/media_library.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScopeGuard>

#include <cstdio>

namespace {

void failStartup(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    // Without a screen nobody could close the box, and the program would never end.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QStringLiteral("orvane"), message);
}

} // namespace

int hostMain(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    tuneHeapForLargeTexts();
    MediaLibrary::selectBackend(); // read when the first player is made
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationName(QStringLiteral("orvane"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);
    // Once the window has gone, and before the application object goes, every task that
    // is still waiting (a secret-store read, a feed read, a page's load) is ended, so that
    // none is left suspended in memory when the process exits.
    const auto endTasks = qScopeGuard([] { endDetachedTasks(); });

    const QString configPath = QDir(QApplication::applicationDirPath()).filePath(AppConfig::fileName());
    const AppConfigResult config = loadAppConfig(configPath);
    if (!config.config) {
        failStartup(config.error);
        return 1;
    }
    registerNativePlugins(*config.config);

    // Outlives the shell, which goes at aboutToQuit.
    MainVellumWindow window(PlatformServices::preferences());
    if (const std::optional<QString> error = orvaneMain(window)) {
        failStartup(*error);
        return 1;
    }

    FirstPaintReporter reporter(clock, &window);
    if (FirstPaintReporter::requested())
        reporter.watch();

    return application.exec();
}
