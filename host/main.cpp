#include "app_config.h"
#include "main.h"
#include "my_app.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "url_opener.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

// With ORVANE_EXIT_AFTER_FIRST_PAINT set, the program prints "first-paint <ms>" (time
// since main began) once its main window has been painted, and quits: the start-up
// benchmark's yardstick.
class FirstPaintReporter : public QObject
{
public:
    FirstPaintReporter(const QElapsedTimer &clock, QWidget *window) : m_clock(clock), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            // Runs after this paint has been finished and put on screen.
            QTimer::singleShot(0, this, [this] {
                std::printf("first-paint %lld\n", static_cast<long long>(m_clock.elapsed()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer &m_clock;
    QWidget *m_window;
    bool m_seen = false;
};

void failStartup(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    QMessageBox::critical(nullptr, QStringLiteral("orvane"), message);
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationName(QStringLiteral("orvane"));

    const QString configPath = QDir(QApplication::applicationDirPath()).filePath(AppConfig::fileName());
    const AppConfigResult config = loadAppConfig(configPath);
    if (!config.config) {
        failStartup(config.error);
        return 1;
    }

    PlatformServices::setPreferences(
        std::make_unique<JsonFilePreferencesStore>(JsonFilePreferencesStore::defaultFilePath()));
    PlatformServices::setUrlOpener(std::make_unique<DesktopUrlOpener>());

    if (const std::optional<QString> error = orvaneMain()) {
        failStartup(*error);
        return 1;
    }

    FirstPaintReporter reporter(clock, MyApp::instance()->mainWindow());
    if (qEnvironmentVariableIsSet("ORVANE_EXIT_AFTER_FIRST_PAINT"))
        application.installEventFilter(&reporter);

    return application.exec();
}
