#pragma once

#include "orvane_auth_flow/auth_3_create/auth_3_create_model.h"
#include "tessel/tessel_animations.h"
#include "tessel/ts_look.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>
#include <memory>

class AuthFrame;
class AuthTextField;
class TesselDropDown;
class TsButton;

// Creates an e-mail account, writes the name and country into the user's document,
// sends the verification e-mail and goes to the verify-e-mail page.
class Auth3Create : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit Auth3Create(QWidget *parent = nullptr);
    ~Auth3Create() override;

    Auth3CreateModel *model() const { return m_model.get(); }
    TsButton *createAccountButton() const { return m_createButton; }
    TesselDropDown *countryDropDown() const { return m_country; }
    AuthFrame *frame() const { return m_frame; }
    void refresh();

private:
    void applyLook() override;
    QCoro::Task<void> createAccount();

    std::unique_ptr<Auth3CreateModel> m_model;
    AnimationInfo m_containerOnPageLoadAnimation;
    AuthFrame *m_frame;
    AuthTextField *m_password;
    AuthTextField *m_passwordConfirm;
    TesselDropDown *m_country;
    TsButton *m_createButton;
};
