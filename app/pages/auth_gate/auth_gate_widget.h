#pragma once

#include "tessel/tessel_model.h"
#include "tessel/ts_look.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>
#include <memory>

class AuthGateRing;

class AuthGateModel : public TesselModel
{
};

// The way in for a signed-in user: switches to the user's own database, then sends the
// user on by account type (verify e-mail, purchase screen or workspace). Routes once,
// after its first frame.
class AuthGate : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit AuthGate(QWidget *parent = nullptr);
    ~AuthGate() override;

    AuthGateRing *ring() const { return m_ring; }
    void refresh() {}

signals:
    // The routing ran to its end (also when it stopped because the gate was gone).
    void routed();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QCoro::Task<void> routeByAccountType();
    void applyLook() override;

    std::unique_ptr<AuthGateModel> m_model;
    AuthGateRing *m_ring;
    bool m_routingStarted = false;
};

// The account type read for the gate, or none when the user has no document (an
// account whose sign-up never finished). A read that fails falls back on the cached
// document of the same user, else tells the user and gives none.
QCoro::Task<std::optional<QString>> freshAccountType(QString uid, QPointer<QWidget> context);
