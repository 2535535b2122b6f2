/*
 * Declares the password-reset page and its model: the page owns the model, which holds the address
 * field, and the send button starts the request.
 */
#pragma once

#include "tessel/tessel_animations.h"
#include "tessel/tessel_model.h"

#include <QLineEdit>
#include <QPointer>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>
#include <memory>

class AuthFrame;
class TsButton;

class Auth3ForgotPasswordModel : public TesselModel
{
public:
    // Turns null if the field is deleted first, for instance by its parent widget; dispose() then
    // deletes a null pointer, which does nothing.
    QPointer<QLineEdit> emailAddressTextController;

    void dispose() override { delete emailAddressTextController.data(); }
};

// Asks the identity service to mail a password-reset link, then opens the log-in page.
class Auth3ForgotPassword : public QWidget
{
    Q_OBJECT
public:
    explicit Auth3ForgotPassword(QWidget *parent = nullptr);
    ~Auth3ForgotPassword() override;

    Auth3ForgotPasswordModel *model() const { return m_model.get(); }
    TsButton *sendButton() const { return m_sendButton; }
    void refresh() {}

private:
    QCoro::Task<void> sendResetLink();

    std::unique_ptr<Auth3ForgotPasswordModel> m_model;
    AnimationInfo m_containerOnPageLoadAnimation;
    AuthFrame *m_frame;
    TsButton *m_sendButton;
};
