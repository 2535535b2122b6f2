#include "fakecloud/demo_models.h"
#include "fakecloud/fake_cloud_server.h"
#include "fakecloud/model_list_service.h"
#include "fakecloud/model_routing_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in for the cloud services"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8765)."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    parser.addOption(portOption);
    parser.process(application);

    bool valid = false;
    const uint port = parser.value(portOption).toUInt(&valid);
    if (!valid || port > 65535) {
        std::fprintf(stderr, "orvane-devserver: invalid port \"%s\"\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    fakecloud::FakeCloudServer server;
    auto demoModels = std::make_shared<fakecloud::DemoModels>();
    auto modelRouting = std::make_shared<fakecloud::ModelRoutingService>();
    modelRouting->setDemoModels(demoModels);
    server.mount(fakecloud::ModelRoutingService::defaultPrefix(), modelRouting);
    server.mount(fakecloud::ModelListService::defaultPrefix(), std::make_shared<fakecloud::ModelListService>());
    // DEMO ACCOUNTS: mount the identity service here with its demo account, and the
    // callable functions with the demo ZDR list (demoModels->zdrModelIds()), once those
    // services are part of the dev server.
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "orvane-devserver: cannot listen on port %u: %s\n", port, qPrintable(server.errorString()));
        return 1;
    }
    std::printf("orvane-devserver listening on %s (%lld demo models)\n", qPrintable(server.origin()),
                static_cast<long long>(demoModels->models().size()));
    std::fflush(stdout);
    return application.exec();
}
