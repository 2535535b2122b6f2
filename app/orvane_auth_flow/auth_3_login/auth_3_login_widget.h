#pragma once

#include "orvane_auth_flow/auth_3_login/auth_3_login_model.h"
#include "tessel/tessel_animations.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>
#include <memory>

class AuthFrame;
class AuthTextField;
class TsButton;

// Signs an existing user in, puts the key vault into the session, switches to the
// user's own database and opens the workspace.
class Auth3Login : public QWidget
{
    Q_OBJECT
public:
    explicit Auth3Login(QWidget *parent = nullptr);
    ~Auth3Login() override;

    Auth3LoginModel *model() const { return m_model.get(); }
    TsButton *loginButton() const { return m_loginButton; }
    void refresh();

private:
    QCoro::Task<void> logIn();

    std::unique_ptr<Auth3LoginModel> m_model;
    AnimationInfo m_containerOnPageLoadAnimation;
    AuthFrame *m_frame;
    AuthTextField *m_password;
    TsButton *m_loginButton;
};
