#pragma once

#include "fake_secret_store.h"
#include "fakecloud_fixture.h"
#include "shell_fixture.h"
#include "tessel/nav/ts_router.h"

#include <QStringList>

class NoticeBarHost;
class TsButton;
class QWidget;

// The shell started against the loopback cloud with the real identity, document and
// callable clients, nobody signed in, the create-account page shown.
struct SignInWorld
{
    // With `servicePort`, the app reaches the identity, document and callable services
    // through that port of this machine (a test's own relay) instead of the fake cloud's.
    explicit SignInWorld(quint16 servicePort = 0);
    ~SignInWorld();

    TsRouter &router();
    // Whether the gate has sent the signed-in user on. The gate is shown at the root route
    // after a sign-in and reads the account before it routes, so a page opened before
    // then can still be covered by where the gate sends the user.
    bool gateHasRouted();
    template<class Page>
    Page *page() { return qobject_cast<Page *>(router().currentPage()); }
    NoticeBarHost *notices();
    // Every notice shown or waiting, oldest first; the bar is left empty.
    QStringList takeNotices();
    // Types into the page's field with this accessible name (its label).
    static void type(QWidget *page, const QString &accessibleName, const QString &text);
    // Presses once the button is ready.
    static void press(TsButton *button);

    ShellFixture shell;
    FakeCloudFixture cloud;
    FakeSecretStore secrets;
};
