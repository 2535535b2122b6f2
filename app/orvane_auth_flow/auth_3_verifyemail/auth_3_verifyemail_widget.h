#pragma once

#include "backend/custom_cloud_functions/cloud_function_call_responses.h"
#include "tessel/tessel_animations.h"
#include "tessel/tessel_model.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

class AuthFrame;
class TsButton;

class Auth3VerifyemailModel : public TesselModel
{
public:
    std::optional<bool> verifiedResult;
    std::optional<ResolveAccountTypeCloudFunctionCallResponse> accountTypeResponse;
};

// Waits for the user to follow the verification link: "Continue" checks it, asks the
// service for the account type and company, stores both and goes to the auth gate.
class Auth3Verifyemail : public QWidget
{
    Q_OBJECT
public:
    explicit Auth3Verifyemail(QWidget *parent = nullptr);
    ~Auth3Verifyemail() override;

    Auth3VerifyemailModel *model() const { return m_model.get(); }
    TsButton *continueButton() const { return m_continueButton; }
    TsButton *resendButton() const { return m_resendButton; }
    QWidget *backButton() const { return m_backButton; }
    void refresh() {}

private:
    QCoro::Task<void> continueIfVerified();
    QCoro::Task<void> resendEmail();
    QCoro::Task<void> backToLogIn();

    std::unique_ptr<Auth3VerifyemailModel> m_model;
    AnimationInfo m_containerOnPageLoadAnimation;
    AuthFrame *m_frame;
    QWidget *m_backButton;
    TsButton *m_continueButton;
    TsButton *m_resendButton;
};
