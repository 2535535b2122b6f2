#include "orvane_auth_flow/auth_3_login/auth_3_login_widget.h"

#include "auth/auth_util.h"
#include "auth/firebase_auth_manager.h"
#include "components/action_feedback.h"
#include "custom_code/actions/session_key.h"
#include "custom_code/actions/user_database.h"
#include "detached_task.h"
#include "orvane_auth_flow/auth_frame/auth_frame.h"
#include "orvane_auth_flow/auth_frame/auth_text_field.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"
#include "tessel/ts_button.h"

#include <QVBoxLayout>

namespace {

// Pushes the workspace over the log-in page. The push ends only when the workspace is
// popped again, which nobody waits for.
QCoro::Task<> pushWorkspace(QPointer<QWidget> page, bool mounted)
{
    const QString name = QStringLiteral("MultiPromptWorkspace");
    co_await pushNamedAuth(page, name, mounted);
}

} // namespace

Auth3Login::Auth3Login(QWidget *parent) : QWidget(parent), m_model(createModel<Auth3LoginModel>(this))
{
    setObjectName(QStringLiteral("Auth3Login"));
    m_frame = new AuthFrame(QStringLiteral("70qi3q8a"), AuthFrame::CardEntrance::LogIn, m_containerOnPageLoadAnimation,
                            this);
    createAnimation(m_containerOnPageLoadAnimation, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    if (!m_model->emailAddressTextController)
        m_model->emailAddressTextController = new QLineEdit;
    if (!m_model->passwordTextController)
        m_model->passwordTextController = new QLineEdit;
    const QPointer<Auth3Login> self(this);
    m_frame->addTitle(QStringLiteral("cj8unv7p"));
    m_frame->addSubtitle(QStringLiteral("p18i31ns"));
    AuthTextField *email = m_frame->addTextField(QStringLiteral("w8wuoe0z"), m_model->emailAddressTextController);
    email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password = m_frame->addPasswordField(QStringLiteral("0zygedmb"), m_model->passwordTextController, [self] {
        safeSetState(self, [self] { self->m_model->passwordVisibility = !self->m_model->passwordVisibility; });
    });
    m_loginButton = m_frame->addButton(QStringLiteral("3dvpvmr7"), [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->logIn();
    });
    m_frame->addLink(QStringLiteral("fvnjupgi"), QStringLiteral("h7m7sex2"), QStringLiteral("auth_3_Create"));
    m_frame->addDivider();
    m_frame->addLink(QStringLiteral("bd2vil7w"), QStringLiteral("l20mju52"), QStringLiteral("auth_3_ForgotPassword"),
                     true);
    m_frame->focusOnOpen(email->input());
    refresh();
}

Auth3Login::~Auth3Login()
{
    m_model->maybeDispose();
}

void Auth3Login::refresh()
{
    m_password->setTextVisible(m_model->passwordVisibility);
}

QCoro::Task<void> Auth3Login::logIn()
{
    const QPointer<Auth3Login> self(this);
    // Held to the end: the page itself moves on once the session is ready.
    const PreparedAuthEvent authEvent = prepareAuthEvent(this);
    const std::optional<BaseAuthUser> user = co_await FirebaseAuthManager::instance().signInWithEmail(
        this, m_model->emailAddressTextController->text(), m_model->passwordTextController->text());
    if (!user || !self)
        co_return;

    const SessionKeyOutcome vault = co_await loadSessionVault();
    if (!self)
        co_return;
    if (vault.calls.companyVault) {
        GetMyCompanyVaultCloudFunctionCallResponse response;
        response.succeeded = *vault.calls.companyVault;
        m_model->companyVaultResponse = response;
    }
    if (vault.result)
        safeSetState(self);
    else
        showNoticeSnackBar(this, failureText(this, vault.result));
    const ActionResult opened = openUserDatabase(currentUserUid());
    if (!opened) {
        showNoticeSnackBar(this, failureText(this, opened));
        co_return;
    }
    launchDetached(pushWorkspace(self.data(), !self.isNull()), QStringLiteral("Auth3Login:"));
    safeSetState(self);
}
