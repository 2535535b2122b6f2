/*
 * Shows a ring while it finds out the signed-in user's account type, then navigates to the page
 * for that type. The first showEvent queues routeByAccountType, which opens the user's database,
 * awaits freshAccountType and picks the route. The account is read through the document client
 * first, and a cached record of the same user serves only when that read throws. The gate can be
 * destroyed during the await, so the coroutine checks a guarded pointer before it touches the
 * widget again.
 */
#include "pages/auth_gate/auth_gate_widget.h"

#include "auth/auth_util.h"
#include "backend/schema/users_record.h"
#include "backend/sqlite/sqlite_manager.h"
#include "detached_task.h"
#include "document_client.h"
#include "log_categories.h"
#include "pages/auth_gate/auth_gate_ring.h"
#include "platform_services.h"
#include "tessel/internationalization.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"

#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

AuthGate::AuthGate(QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<AuthGateModel>(this))
{
    setObjectName(QStringLiteral("AuthGate"));
    setAutoFillBackground(true);
    m_ring = new AuthGateRing(TsLocalizations::of(this).getText(QStringLiteral("ngc2icvn")), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_ring, 0, Qt::AlignCenter);
    applyLook();
}

AuthGate::~AuthGate()
{
    m_model->maybeDispose();
}

void AuthGate::applyLook()
{
    m_ring->setLabel(TsLocalizations::of(this).getText(QStringLiteral("ngc2icvn")));
    QPalette background = palette();
    background.setColor(QPalette::Window, TesselTheme::of(this).primaryBackground());
    setPalette(background);
    m_ring->update();
}

void AuthGate::mousePressEvent(QMouseEvent *event)
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

void AuthGate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_routingStarted)
        return;
    // Set before the timer is queued, so a second show that comes before the timer fires cannot
    // start another routing.
    m_routingStarted = true;
    // After the first frame has been drawn.
    QTimer::singleShot(0, this, [this] { launchDetached(routeByAccountType(), QStringLiteral("AuthGate:")); });
}

// Both parameters are taken by value, so the coroutine owns them for as long as it is suspended.
QCoro::Task<std::optional<QString>> freshAccountType(QString uid, QPointer<QWidget> context)
{
    try {
        const UserRecordRead read;
        const DocumentSnapshot snapshot = co_await PlatformServices::documents().get(UsersRecord::referenceFor(uid).path);
        if (!snapshot.exists)
            co_return std::nullopt;
        const UsersRecord record = UsersRecord::fromSnapshot(snapshot);
        // The signed-in user may have changed while the read was awaited; the record is cached
        // only if it still belongs to the current user.
        if (currentUserUid() == uid)
            read.cache(record);
        co_return record.accountType();
    } catch (const std::exception &error) {
        qCInfo(lcAuth).noquote() << QStringLiteral("AuthGate: the account could not be read: ")
                                        + QString::fromUtf8(error.what());
    }
    // Reached only after the read threw. A document that does not exist has already given none
    // above, without a look at the cache.
    const std::optional<UsersRecord> &cached = currentUserRecord();
    // The cached record may be another user's, so its reference has to match the uid asked for.
    if (cached && cached->reference() == UsersRecord::referenceFor(uid))
        co_return cached->accountType();
    if (context)
        showNoticeSnackBar(context, QStringLiteral("Couldn't load your account. Please try again."));
    co_return std::nullopt;
}

QCoro::Task<void> AuthGate::routeByAccountType()
{
    const QPointer<AuthGate> self(this);
    // Runs on every way out of the coroutine, the early return and a caught exception included,
    // and emits routed() as long as the gate still exists.
    const auto done = qScopeGuard([self] {
        if (self)
            emit self->routed();
    });
    try {
        const QString uid = currentUserUid();
        SQLiteManager::openUserDatabase(uid);
        // The cached document may still be missing or stale (at start-up, or right after
        // the verify page's write), so the gate reads the account itself.
        std::optional<QString> accountType;
        if (!uid.isEmpty())
            accountType = co_await freshAccountType(uid, QPointer<QWidget>(this));
        // Past the await, this may be a deleted widget, so nothing below may run without this
        // check.
        if (!self)
            co_return;
        // No uid, a missing document, a failed read without a usable cache and an empty stored
        // type all become an empty string here, and so all lead to the verify page.
        const QString type = accountType.value_or(QString());
        if (type.isEmpty())
            goNamed(this, QStringLiteral("auth_3_verifyemail"));
        else if (type == QLatin1String("corp_member"))
            launchDetached(pushNamed(this, QStringLiteral("MultiPromptWorkspace")), QStringLiteral("push workspace:"));
        else if (type == QLatin1String("orvane_solo"))
            launchDetached(pushNamed(this, QStringLiteral("PaymentPage")), QStringLiteral("push payment:"));
        else
            goNamed(this, QStringLiteral("MultiPromptWorkspace"));
    } catch (const std::exception &error) {
        qCWarning(lcAuth).noquote() << QStringLiteral("AuthGate: routing failed: ") + QString::fromUtf8(error.what());
    }
}
