/*
 * Builds the password-reset page and sends the request. The constructor puts a back button, the
 * texts, one address field and the send button into the shared frame; the send button starts
 * sendResetLink(). That coroutine stops at an empty address, waits for the identity service, and
 * only after an accepted request shows a notice and opens the log-in page.
 */
#include "orvane_auth_flow/auth_3_forgot_password/auth_3_forgot_password_widget.h"

#include "auth/firebase_auth_manager.h"
#include "detached_task.h"
#include "orvane_auth_flow/auth_frame/auth_back_button.h"
#include "orvane_auth_flow/auth_frame/auth_frame.h"
#include "orvane_auth_flow/auth_frame/auth_text_field.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"
#include "tessel/ts_button.h"

#include <QVBoxLayout>

Auth3ForgotPassword::Auth3ForgotPassword(QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<Auth3ForgotPasswordModel>(this))
{
    setObjectName(QStringLiteral("Auth3ForgotPassword"));
    m_frame = new AuthFrame(QStringLiteral("jvdijirr"), AuthFrame::CardEntrance::Slide, m_containerOnPageLoadAnimation, this);
    createAnimation(m_containerOnPageLoadAnimation, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    const QPointer<Auth3ForgotPassword> self(this);
    // The co_return makes this lambda the coroutine that the button's callback type asks for,
    // although it waits for nothing.
    m_frame->addWidget(makeAuthBackButton(this, [self]() -> QCoro::Task<void> {
        if (self)
            safePop(self);
        co_return;
    }), Qt::AlignLeading);
    m_frame->addTitle(QStringLiteral("osshmnh5"));
    m_frame->addSubtitle(QStringLiteral("48e71veu"));
    if (!m_model->emailAddressTextController)
        m_model->emailAddressTextController = new QLineEdit;
    AuthTextField *email = m_frame->addTextField(QStringLiteral("c6a55ul3"), m_model->emailAddressTextController);
    email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_sendButton = m_frame->addButton(QStringLiteral("49hhlgho"), [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->sendResetLink();
    });
    m_frame->focusOnOpen(email->input());
}

Auth3ForgotPassword::~Auth3ForgotPassword()
{
    // Runs while the child widgets still exist. An edit deleted here leaves its parent's list of
    // children, so the QWidget destructor does not delete it a second time.
    m_model->maybeDispose();
}

QCoro::Task<void> Auth3ForgotPassword::sendResetLink()
{
    const QPointer<Auth3ForgotPassword> self(this);
    // Sent exactly as typed: only a field without any character counts as empty.
    const QString email = m_model->emailAddressTextController->text();
    // A single space has length 1, so it passes this test and goes to the service.
    if (email.isEmpty()) {
        showPlainSnackBar(this, QStringLiteral("Email required!"));
        co_return;
    }
    const bool accepted = co_await FirebaseAuthManager::instance().resetPassword(email, this);
    // After a refusal the service's message stands alone and the address stays to be
    // corrected; claiming a link was sent would be false.
    if (!accepted || !self)
        co_return;
    showNoticeSnackBar(this, QStringLiteral("Password reset link sent. Check your email."));
    // Started on its own, so that the send action ends here instead of lasting as long as the
    // push.
    launchDetached(pushNamed(this, QStringLiteral("auth_3_Login")), QStringLiteral("push log-in:"));
}
