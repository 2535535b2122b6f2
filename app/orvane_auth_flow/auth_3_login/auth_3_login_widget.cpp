/*
 * Builds the log-in page and takes the user from the form to the workspace. The constructor fills
 * the shared frame with the fields, the button and the links to the create-account and
 * password-reset pages. The button starts logIn(), which signs in, fetches the key vault, stores
 * it in the app state, opens the user's database and pushes the workspace, in that order. After
 * each of its waits the coroutine tests a guarded pointer, since the page may have closed
 * meanwhile.
 */
#include "orvane_auth_flow/auth_3_login/auth_3_login_widget.h"

#include "app_state.h"
#include "auth/auth_util.h"
#include "auth/firebase_auth_manager.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/session_key.h"
#include "detached_task.h"
#include "orvane_auth_flow/auth_frame/auth_frame.h"
#include "orvane_auth_flow/auth_frame/auth_text_field.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"
#include "tessel/ts_button.h"

#include <QVBoxLayout>

Auth3Login::Auth3Login(QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<Auth3LoginModel>(this))
{
    setObjectName(QStringLiteral("Auth3Login"));
    m_frame = new AuthFrame(QStringLiteral("70qi3q8a"), AuthFrame::CardEntrance::LogIn, m_containerOnPageLoadAnimation, this);
    createAnimation(m_containerOnPageLoadAnimation, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    if (!m_model->emailAddressTextController)
        m_model->emailAddressTextController = new QLineEdit;
    // An edit the model already holds is kept, with the text in it.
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
    m_frame->addLink(QStringLiteral("bd2vil7w"), QStringLiteral("l20mju52"), QStringLiteral("auth_3_ForgotPassword"), true);
    m_frame->focusOnOpen(email->input());
    refresh();
}

Auth3Login::~Auth3Login()
{
    m_model->maybeDispose();
}

// Carries the model's flag to the field; the toggle callback changes the flag alone.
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

    // Read after the sign-in, so that it describes the user who has just come in. A missing record
    // counts as having no company.
    const bool company = currentUserRecord() && !currentUserRecord()->companyId().isEmpty();
    const ActionValue<QString> vault = co_await fetchKeyVault();
    if (!self)
        co_return;
    // Only a user with a company gets a response in the model, and it records just whether the
    // fetch succeeded; the vault's value goes to the app state below.
    if (company) {
        GetMyCompanyVaultCloudFunctionCallResponse response;
        response.succeeded = vault.ok();
        m_model->companyVaultResponse = response;
    }
    // A failed fetch does not end the log-in: its message is shown, and the database and the
    // workspace are opened all the same.
    if (vault) {
        TsAppState::instance().sessionKey = vault.value();
        safeSetState(self);
    } else {
        showNoticeSnackBar(this, vault.message());
    }
    // Must come before the push, so that the workspace opens on this user's database.
    SQLiteManager::openUserDatabase(currentUserUid());
    // Not awaited: the push ends only when the workspace is popped again.
    launchDetached(pushNamedAuth(self, QStringLiteral("MultiPromptWorkspace"), !self.isNull()),
                   QStringLiteral("push workspace:"));
    safeSetState(self);
}
