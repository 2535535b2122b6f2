/*
 * Runs the fake cloud services in one process behind a single loopback server. The options are
 * read and checked first, then each service is created and mounted under its own prefix, demo data
 * is seeded, and only then does the server listen and the event loop start. The identity service
 * is shared: the document, function, token and billing parts are all built with it or a resolver
 * over it, so an account seeded there is known to them as well. Bad options end the program with
 * 2, a failed listen with 1.
 */
#include "fakecloud/billing_cloud.h"
#include "fakecloud/demo_models.h"
#include "fakecloud/documents_service.h"
#include "fakecloud/fake_cloud_server.h"
#include "fakecloud/functions_service.h"
#include "fakecloud/model_list_service.h"
#include "fakecloud/identity_service.h"
#include "fakecloud/media_service.h"
#include "fakecloud/model_routing_service.h"
#include "fakecloud/update_feed_service.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Created before the server, and so destroyed after it, since Qt's event handling and
    // command-line parsing rely on the application object.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in for the cloud services"));
    parser.addHelpOption();
    // The default is text like any typed value, so it passes through the same number check below.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8765)."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    parser.addOption(portOption);
    using fakecloud::IdentityService;
    const QCommandLineOption demoEmailOption(QStringLiteral("demo-email"),
                                             QStringLiteral("E-mail of the demo account (default %1).")
                                                 .arg(IdentityService::demoEmail()),
                                             QStringLiteral("EMAIL"), IdentityService::demoEmail());
    const QCommandLineOption demoPasswordOption(QStringLiteral("demo-password"),
                                                QStringLiteral("Password of the demo account (default %1).")
                                                    .arg(IdentityService::demoPassword()),
                                                QStringLiteral("PASSWORD"), IdentityService::demoPassword());
    const QCommandLineOption noDemoOption(QStringLiteral("no-demo-account"), QStringLiteral("Start with no accounts."));
    const QCommandLineOption apiKeyOption(QStringLiteral("api-key"),
                                          QStringLiteral("Client key the identity calls must carry (default: any)."),
                                          QStringLiteral("KEY"));
    const QCommandLineOption newestVersionOption(QStringLiteral("newest-version"),
                                                 QStringLiteral("Version the update feed offers (default: none)."),
                                                 QStringLiteral("VERSION"));
    const QCommandLineOption newestPageOption(QStringLiteral("newest-version-page"),
                                              QStringLiteral("Page of the version the update feed offers."),
                                              QStringLiteral("URL"), QStringLiteral("https://orvane.example/download"));
    const QCommandLineOption checkKeysOption(
        QStringLiteral("check-keys"),
        QStringLiteral("Model routing answers 401 to keys that getDecryptedSessionKey did not hand out."));
    parser.addOptions({checkKeysOption, demoEmailOption, demoPasswordOption, noDemoOption, apiKeyOption, newestVersionOption,
                       newestPageOption});
    // Handles --help and unknown options by itself and ends the process there, so the code below
    // sees only options that were parsed.
    parser.process(application);

    bool valid = false;
    const uint port = parser.value(portOption).toUInt(&valid);
    // toUInt rejects negative numbers and text. The upper bound matters because the port is
    // narrowed to 16 bits later: 65536 would otherwise turn into 0.
    if (!valid || port > 65535) {
        std::fprintf(stderr, "orvane-devserver: invalid port \"%s\"\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    fakecloud::FakeCloudServer server;
    // One set of demo models serves the routing service, the list of ids given to the functions
    // service and the count printed at the end.
    auto demoModels = std::make_shared<fakecloud::DemoModels>();
    auto modelRouting = std::make_shared<fakecloud::ModelRoutingService>();
    modelRouting->setDemoModels(demoModels);
    server.mount(fakecloud::ModelRoutingService::defaultPrefix(), modelRouting);
    server.mount(fakecloud::ModelListService::defaultPrefix(), std::make_shared<fakecloud::ModelListService>());
    auto identity = std::make_shared<IdentityService>(parser.value(apiKeyOption));
    // Stays empty with --no-demo-account, which later skips the demo documents and the demo
    // company.
    QString demoUid;
    QString demoEmail;
    if (!parser.isSet(noDemoOption)) {
        const QString email = parser.value(demoEmailOption).trimmed();
        const QString password = parser.value(demoPasswordOption);
        // The e-mail is trimmed before this test, so one of blanks alone counts as missing; the
        // password is taken as typed, blanks included.
        if (email.isEmpty() || password.size() < 6) {
            std::fprintf(stderr, "orvane-devserver: the demo account needs an e-mail and a password of 6 or more "
                                 "characters\n");
            return 2;
        }
        demoUid = identity->seedDemoAccount(email, password);
        demoEmail = email;
        std::printf("demo account: %s\n", qPrintable(email));
    }
    server.mount(IdentityService::defaultPrefix(), identity);
    server.mount(fakecloud::TokenService::defaultPrefix(), std::make_shared<fakecloud::TokenService>(identity));
    // The project of assets/config/orvane.dev.json.
    const QString projectId = QStringLiteral("orvane-dev");
    // Documents and functions get the same project id and resolve ID tokens through the same
    // identity service, so a caller has one uid in both.
    auto documents = std::make_shared<fakecloud::DocumentsService>(projectId, fakecloud::identityUidResolver(identity));
    auto functions =
        std::make_shared<fakecloud::FunctionsService>(projectId, documents, fakecloud::identityUidResolver(identity));
    server.mount(fakecloud::DocumentsService::defaultPrefix(), documents);
    // The lookup captures the shared pointer by value, which keeps the identity service alive for
    // as long as the lookup is held.
    functions->setCallerAccountLookup([identity](const QString &uid) { return identity->callerAccount(uid); });
    server.mount(fakecloud::FunctionsService::defaultPrefix(), functions);
    // Billing is wired into the server and four existing services, so it comes after all of them
    // are created. Its result is kept because the checkout printer, key checking and the demo
    // company need it.
    const fakecloud::BillingCloud billing = fakecloud::installBilling(server, documents, *functions, *modelRouting, identity);
    billing.state->setCheckoutPrinter([](const QString &pageUrl) {
        std::printf("checkout page: %s\n", qPrintable(pageUrl));
        // Output to a pipe or file is buffered, so without the flush the address could stay unseen
        // while the server runs.
        std::fflush(stdout);
    });
    if (parser.isSet(checkKeysOption))
        fakecloud::enableKeyChecking(billing, *modelRouting);
    auto updateFeed = std::make_shared<fakecloud::UpdateFeedService>();
    // The page matters only together with a version: --newest-version-page alone leaves the feed
    // without items.
    if (parser.isSet(newestVersionOption))
        updateFeed->setNewestVersion(parser.value(newestVersionOption), parser.value(newestPageOption));
    server.mount(fakecloud::UpdateFeedService::defaultPrefix(), updateFeed);
    server.mount(fakecloud::MediaService::defaultPrefix(), std::make_shared<fakecloud::MediaService>());
    // Some demo models keep no data, so the demo shows both privacy states.
    functions->setZdrModelIds(demoModels->zdrModelIds());
    if (!demoUid.isEmpty()) {
        namespace typed = fakecloud::typed;
        // The document's path and its uid field both use the uid that seeding the account
        // returned, so the signed-in demo user and this profile belong together. The balance
        // equals the credits purchased, 25 each, as for an account that has spent nothing.
        documents->putDocument(QStringLiteral("users/") + demoUid,
                               {{QStringLiteral("email"), typed::string(demoEmail)},
                                {QStringLiteral("display_name"), typed::string(QStringLiteral("Demo"))},
                                {QStringLiteral("uid"), typed::string(demoUid)},
                                {QStringLiteral("account_type"), typed::string(QStringLiteral("orvane_solo"))},
                                {QStringLiteral("company_id"), typed::string(QString())},
                                {QStringLiteral("balance"), typed::real(25)},
                                {QStringLiteral("credits_purchased"), typed::real(25)}});
        // The company is seeded with the demo account's password, and its line is printed only
        // when seeding returns something that is not empty.
        if (!fakecloud::seedDemoCompany(*identity, *documents, *billing.state, parser.value(demoPasswordOption)).isEmpty())
            std::printf("demo company: admin@orvane.test with member1@orvane.test and member2@orvane.test\n");
    }
    // Listening comes last, after all mounting and seeding, so no request can meet a half-built
    // set of services.
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "orvane-devserver: cannot listen on port %u: %s\n", port, qPrintable(server.errorString()));
        return 1;
    }
    // The size is cast because qsizetype differs between platforms while %lld needs a long long.
    std::printf("orvane-devserver listening on %s (%lld demo models)\n", qPrintable(server.origin()),
                static_cast<long long>(demoModels->models().size()));
    // Flushed before the event loop takes over, so that a script waiting for this line on a pipe
    // gets it at once.
    std::fflush(stdout);
    return application.exec();
}
