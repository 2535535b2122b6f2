/*
 * Puts the Log Out chip under a dividing line and, once the user has confirmed, signs out and
 * moves to the log-in page.
 */
#include "log_out_row.h"

#include "auth/firebase_auth_manager.h"
#include "components/log_out/log_out.h"
#include "components/tap_area/tap_area.h"
#include "pages/user_profile/sections/profile_layout.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/nav/nav.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

LogOutRow::LogOutRow(UserProfileModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("logOutRow"));
    QVBoxLayout *column = columnUnderDivider(this);
    // The chip's content starts without text; applyLook() at the end of the constructor fills it
    // in.
    m_chip = new TapArea(
        new LogOut(wrapWithModel(m_model->logOutModel.get(), [this] { m_model->updatePage(); }), QString()), this);
    m_chip->setObjectName(QStringLiteral("logOut"));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_chip);
    column->addLayout(row);
    connectGuardedPress(
        m_chip, &TapArea::clicked, [this] { return logOut(); }, QStringLiteral("Log Out"));
    applyLook();
}

QCoro::Task<void> LogOutRow::logOut()
{
    const QPointer<LogOutRow> self(this);
    const bool confirmed = co_await showConfirmDialog(this, QStringLiteral("Log Out"),
                                                      QStringLiteral("Are you sure you want to log out?"),
                                                      QStringLiteral("Yes"), QStringLiteral("No"));
    // The row can be destroyed while the dialog is open. Even a "Yes" then ends here, because the
    // steps below need the row as their context.
    if (!confirmed || !self)
        co_return;
    // Held across the sign-out, so that it does not rebuild the routes under the page;
    // the page goes to the log-in page itself.
    const PreparedAuthEvent authEvent = prepareAuthEvent(this);
    FirebaseAuthManager::instance().signOut();
    clearRedirectLocation(this);
    goNamedAuth(self, QStringLiteral("auth_3_Login"), !self.isNull());
}

void LogOutRow::applyLook()
{
    const QString text = TsLocalizations::of(this).getText(QStringLiteral("j6o5icqg"));
    // The cast is unchecked and relies on the constructor having put a LogOut into the chip;
    // another content type there needs a change here too.
    static_cast<LogOut *>(m_chip->content())->setText(text);
    m_chip->setAccessibleName(text);
}
