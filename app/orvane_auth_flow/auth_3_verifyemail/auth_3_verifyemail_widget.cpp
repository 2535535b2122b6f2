/*
 * Builds the page that holds a new user until the e-mail address is verified. Its three buttons
 * each start a coroutine: one checks the verification, one sends the e-mail again, one signs out
 * and returns to the log-in page. The check is the long path: once verified, it asks the service
 * for the account type, writes that type and the company id into the user's document, and only
 * then goes to the gate. A refusal on the way shows a notice and leaves the page open for another
 * try.
 */
#include "orvane_auth_flow/auth_3_verifyemail/auth_3_verifyemail_widget.h"

#include "auth/auth_util.h"
#include "auth/firebase_auth_manager.h"
#include "backend/custom_cloud_functions/call_failure_text.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/schema/users_record.h"
#include "detached_task.h"
#include "functions_error.h"
#include "log_categories.h"
#include "orvane_auth_flow/auth_frame/auth_back_button.h"
#include "orvane_auth_flow/auth_frame/auth_frame.h"
#include "platform_services.h"
#include "tessel/internationalization.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"
#include "tessel/ts_button.h"

#include <QJsonObject>
#include <QVBoxLayout>

Auth3Verifyemail::Auth3Verifyemail(QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<Auth3VerifyemailModel>(this))
{
    setObjectName(QStringLiteral("Auth3Verifyemail"));
    m_frame = new AuthFrame(QStringLiteral("9sx1unbb"), AuthFrame::CardEntrance::Slide, m_containerOnPageLoadAnimation, this);
    createAnimation(m_containerOnPageLoadAnimation, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    const QPointer<Auth3Verifyemail> self(this);
    m_backButton = makeAuthBackButton(this, [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->backToLogIn();
    });
    m_frame->addWidget(m_backButton, Qt::AlignLeading);
    m_frame->addTitle(QStringLiteral("n37dooij"));
    m_frame->addText(QStringLiteral("v73yvmju"));
    // The lambda awaits the whole action, so the button's task ends only when the check and the
    // write behind it have ended.
    m_continueButton = m_frame->addButton(QStringLiteral("mwajnc3i"), [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->continueIfVerified();
    });
    m_resendButton = m_frame->addButton(QStringLiteral("nl078g7t"), [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->resendEmail();
    }, true);
}

Auth3Verifyemail::~Auth3Verifyemail()
{
    m_model->maybeDispose();
}

QCoro::Task<void> Auth3Verifyemail::continueIfVerified()
{
    const QPointer<Auth3Verifyemail> self(this);
    const bool verified = co_await checkEmailVerified();
    // Each wait in this method is followed by this test, because the code after it uses the page
    // and its model.
    if (!self)
        co_return;
    m_model->verifiedResult = verified;
    if (!verified) {
        showNoticeSnackBar(this, QStringLiteral("Not verified yet. Click the link in your email, then try again."));
        safeSetState(self);
        co_return;
    }
    // Kept in the coroutine until the page is known to exist; only then is it copied into the
    // model.
    ResolveAccountTypeCloudFunctionCallResponse response;
    // Only a FunctionsError becomes a failed response; any other exception leaves the coroutine.
    try {
        response.resultData = co_await callCloudFunction(QStringLiteral("resolveAccountType"), QJsonObject());
        response.succeeded = true;
    } catch (const FunctionsError &error) {
        // The code and the status only: the reply's text stays out of the log.
        qCWarning(lcAuth).noquote() << QStringLiteral("Error calling resolveAccountType: ")
                + describeCallFailure(error);
        response.succeeded = false;
    }
    if (!self)
        co_return;
    m_model->accountTypeResponse = response;
    // A reply that is not an object becomes an empty one here. The type is then undefined, fails
    // the isString() test and ends in the same notice as a failed call, as does a reply with
    // "accountType": null.
    const QJsonObject result = response.resultData.toObject();
    const QJsonValue accountType = result.value(QStringLiteral("accountType"));
    // Without a text type there is nothing the gate could route by: writing "null"
    // would send the user on as if it were a type of its own.
    if (!response.succeeded || !accountType.isString()) {
        showNoticeSnackBar(this, QStringLiteral("Account setup failed. Please try again."));
        safeSetState(self);
        co_return;
    }
    const QJsonValue companyId = result.value(QStringLiteral("companyId"));
    const std::optional<DocumentReference> reference = currentUserReference();
    // The write needs the document's path, so without a signed-in user the action ends here,
    // before anything is stored.
    if (!reference)
        throw std::runtime_error("no signed-in user's document");
    UsersRecordValues values;
    // The type is known to be text at this point. A company id that is null, a number or absent is
    // stored as an empty text.
    values.accountType = accountType.toString();
    // Only the empty text means "no company" to the rest of the app.
    values.companyId = companyId.isString() ? companyId.toString() : QString();
    // Awaited before the move, since the gate routes by the type written here.
    co_await PlatformServices::documents().update(reference->path, createUsersRecordData(values));
    if (!self)
        co_return;
    goNamed(this, QStringLiteral("AuthGate"));
    safeSetState(self);
}

QCoro::Task<void> Auth3Verifyemail::resendEmail()
{
    const QPointer<Auth3Verifyemail> self(this);
    const bool sent = co_await sendVerificationEmail();
    if (!self)
        co_return;
    if (sent)
        showNoticeSnackBar(this, QStringLiteral("Email sent. Check your inbox"));
    else
        showNoticeSnackBar(this, TsLocalizations::of(this).getText(QStringLiteral("v3zhb9fj")));
}

QCoro::Task<void> Auth3Verifyemail::backToLogIn()
{
    const QPointer<Auth3Verifyemail> self(this);
    // Held to the end, so that the sign-out does not rebuild the routes under the page.
    const PreparedAuthEvent authEvent = prepareAuthEvent(this);
    FirebaseAuthManager::instance().signOut();
    // Tested although nothing was awaited: the sign-out may set off code that closes the page.
    if (!self)
        co_return;
    clearRedirectLocation(this);
    // Started on its own, so that this coroutine ends and lets go of authEvent without waiting for
    // the log-in page to be popped.
    launchDetached(pushNamedAuth(self, QStringLiteral("auth_3_Login"), !self.isNull()), QStringLiteral("push log-in:"));
}
