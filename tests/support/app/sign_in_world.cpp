/*
 * Starts the whole shell against the loopback cloud and gives tests short ways to drive it. The
 * constructor shortens the timings and sets the configuration and the service clients before
 * orvaneMain() runs, then waits for the create-account page. The destructor works the other way
 * round, screens first and identity client after them.
 */
#include "sign_in_world.h"

#include "app_timings.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/firebase/firebase_config.h"
#include "document_rest_client.h"
#include "http_call.h"
#include "identity_rest_client.h"
#include "main.h"
#include "my_app.h"
#include "orvane_windows/windows_firebase_functions.h"
#include "platform_services.h"
#include "tessel/notice_bar.h"
#include "tessel/ts_button.h"

#include <QLineEdit>
#include <QTest>

SignInWorld::SignInWorld(quint16 servicePort)
{
    appTimings().splashMs = 1;
    appTimings().noUserEventHoldMs = 1;
    // With servicePort 8099, only the port of each address changes; host and path stay. With 0 the
    // address passes through as it is.
    const auto reached = [servicePort](QUrl url) {
        if (servicePort != 0)
            url.setPort(servicePort);
        return url;
    };
    AppConfig config;
    config.projectId = FakeCloudFixture::projectId();
    config.apiKey = QStringLiteral("loopback-client-key");
    config.identityBaseUrl = reached(cloud.identityBaseUrl());
    config.tokenBaseUrl = reached(cloud.tokenBaseUrl());
    setBundledAppConfig(config);
    const auto timeout = std::chrono::milliseconds(3000);
    PlatformServices::setIdentity(std::make_unique<IdentityRestClient>(config, &secrets, timeout));
    // The token is asked of whichever identity client is set when a request needs it, so the
    // lambda holds no pointer to one.
    PlatformServices::setDocuments(std::make_unique<DocumentRestClient>(
        reached(cloud.documentsBaseUrl()), FakeCloudFixture::projectId(),
        []() -> QCoro::Task<QString> { co_return co_await PlatformServices::identity().idToken(false); }, timeout,
        std::chrono::milliseconds(50)));
    setCloudFunctions(std::make_shared<WindowsFirebaseFunctions>(reached(cloud.functionsUrl())));
    if (orvaneMain(shell.mainWindow()))
        qFatal("the shell did not start");
    QTRY_VERIFY_WITH_TIMEOUT(router().currentPage()->inherits("Auth3Create"), 5000);
}

SignInWorld::~SignInWorld()
{
    // The screens go first; the calls they left in flight then get their answers, while the
    // services they need are still there.
    delete MyApp::instance();
    QTest::qWaitFor([] { return HttpCall::requestsInFlight() == 0; }, 5000);
    PlatformServices::setIdentity(nullptr); // before the secret store it uses
}

TsRouter &SignInWorld::router()
{
    return *MyApp::instance()->router();
}

bool SignInWorld::gateHasRouted()
{
    const QString route = router().currentRouteName();
    return route != QLatin1String("_initialize") && route != QLatin1String("AuthGate");
}

NoticeBarHost *SignInWorld::notices()
{
    return NoticeBarHost::forContext(router().currentPage());
}

QStringList SignInWorld::takeNotices()
{
    QStringList texts;
    NoticeBarHost *bar = notices();
    // Hiding one notice must bring up the next before isShowing() is asked again; that is how the
    // waiting ones are reached.
    while (bar->isShowing()) {
        texts.append(bar->text());
        bar->hideNotice();
    }
    return texts;
}

void SignInWorld::type(QWidget *page, const QString &accessibleName, const QString &text)
{
    for (QLineEdit *edit : page->findChildren<QLineEdit *>()) {
        if (edit->accessibleName() == accessibleName) {
            // Replaces the whole text in one step: textChanged is emitted, textEdited is not.
            edit->setText(text);
            return;
        }
    }
    qFatal("no field %s", qPrintable(accessibleName));
}

void SignInWorld::press(TsButton *button)
{
    // On a timeout the macro returns from here, so a button still loading is not clicked.
    QTRY_VERIFY(!button->isLoading());
    QTest::mouseClick(button, Qt::LeftButton);
}
