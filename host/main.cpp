#include "app_config.h"
#include "custom_code/actions/prompt_engine/model_routing_settings.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "url_opener.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationName(QStringLiteral("orvane"));

    const QString configPath = QDir(QApplication::applicationDirPath()).filePath(AppConfig::fileName());
    const AppConfigResult config = loadAppConfig(configPath);
    if (!config.config) {
        std::fprintf(stderr, "%s\n", qPrintable(config.error));
        QMessageBox::critical(nullptr, QStringLiteral("orvane"), config.error);
        return 1;
    }

    modelRoutingSettings() = {config.config->modelRoutingBaseUrl, config.config->makerWebsiteUrl.toString()};
    PlatformServices::setPreferences(
        std::make_unique<JsonFilePreferencesStore>(JsonFilePreferencesStore::defaultFilePath()));
    PlatformServices::setUrlOpener(std::make_unique<DesktopUrlOpener>());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("orvane"));
    window.resize(1280, 800);
    window.show();
    return application.exec();
}
