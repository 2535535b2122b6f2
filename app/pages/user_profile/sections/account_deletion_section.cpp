/*
 * Runs account deletion from the warning to the sign-out. refresh() shows the forfeit box when the
 * cached balance holds credit, and its tick goes into the model, where deleteAccount() looks for
 * it before asking for confirmation. The deletion is a coroutine that waits twice, for the dialog
 * and for the service, and checks after each wait that the section and the model still exist.
 * Success signs out and leaves for the create-account page; failure shows a notice and stays.
 * Layout follows the width and the translated texts.
 */
#include "account_deletion_section.h"

#include "auth/auth_util.h"
#include "auth/firebase_auth_manager.h"
#include "components/action_feedback.h"
#include "components/delete_account/delete_account.h"
#include "components/tap_area/tap_area.h"
#include "custom_code/actions/delete_my_account.h"
#include "custom_code/functions/bidi_isolate.h"
#include "pages/user_profile/sections/profile_layout.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_label.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

namespace {

// Without a user record the balance counts as zero, so no forfeit box is shown and no tick is
// required.
double cachedBalance()
{
    const std::optional<UsersRecord> &record = currentUserRecord();
    return record ? record->balance() : 0.0;
}

// Credit of a cent or more is lost with the account, so the user must accept that.
bool holdsCredit(double balance)
{
    // A balance of 0.01 counts as credit; 0.009 does not.
    return balance >= 0.01;
}

} // namespace

AccountDeletionSection::AccountDeletionSection(UserProfileModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("accountDeletion"));
    QVBoxLayout *column = columnUnderDivider(this);
    column->addWidget(buildForfeitBox());
    column->addWidget(buildDeleteRow());
    // Has to follow both build calls, since it writes to the labels, the check box and the tile
    // they create.
    applyLook();
}

QWidget *AccountDeletionSection::buildForfeitBox()
{
    m_forfeitBox = new QWidget(this);
    m_forfeitBox->setObjectName(QStringLiteral("forfeitBox"));
    auto *column = new QVBoxLayout(m_forfeitBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    m_stillHave = new TsLabel(m_forfeitBox);
    m_amount = new TsLabel(m_forfeitBox);
    m_amount->setObjectName(QStringLiteral("remainingCredit"));
    m_forfeits = new TsLabel(m_forfeitBox);
    m_forfeits->setWordWrap(true);
    line->addWidget(m_stillHave);
    line->addWidget(m_amount);
    line->addWidget(m_forfeits, 1);
    auto *accept = new QHBoxLayout;
    accept->setSpacing(8);
    m_understand = new TsLabel(m_forfeitBox);
    m_checkBox = new QCheckBox(m_forfeitBox);
    m_checkBox->setObjectName(QStringLiteral("forfeitCheckBox"));
    accept->addWidget(m_understand);
    accept->addWidget(m_checkBox);
    accept->addStretch(1);
    column->addLayout(line);
    column->addLayout(accept);

    // One tick sets two model fields: refresh() restores the check box from forfeitCheckboxValue,
    // while deleteAccount() reads forfeitAccepted. Both must change together, or the box would
    // show one answer and the deletion use another.
    connect(m_checkBox, &QCheckBox::toggled, this, [this](bool ticked) {
        m_model->updatePage([model = m_model, ticked] { model->forfeitCheckboxValue = ticked; });
        m_model->updatePage([model = m_model, ticked] { model->forfeitAccepted = ticked; });
    });
    return m_forfeitBox;
}

QWidget *AccountDeletionSection::buildDeleteRow()
{
    auto *row = new QWidget(this);
    m_deleteRow = new QBoxLayout(QBoxLayout::LeftToRight, row);
    m_deleteRow->setContentsMargins(0, 0, 0, 0);
    m_deleteRow->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_heading = new TsLabel(row);
    m_heading->setObjectName(QStringLiteral("deleteAccountHeading"));
    m_warning = new TsLabel(row);
    m_warning->setWordWrap(true);
    texts->addWidget(m_heading);
    texts->addWidget(m_warning);
    // The tile starts with an empty text; applyLook() sets the translated one on the tap area's
    // content.
    m_tile = new TapArea(
        new DeleteAccount(wrapWithModel(m_model->deleteAccountModel.get(), [this] { m_model->updatePage(); }),
                          TsGlyph::Delete, QString()),
        row);
    m_tile->setObjectName(QStringLiteral("deleteAccount"));
    m_deleteRow->addLayout(texts, 1);
    m_deleteRow->addWidget(m_tile, 0, Qt::AlignVCenter);
    // A second confirmation and call while one runs could show a refusal after the
    // account is already gone: the guarded press starts none while one runs.
    connectGuardedPress(
        m_tile, &TapArea::clicked, [this] { return deleteAccount(); }, QStringLiteral("Delete Account"));
    return row;
}

// Reads the state of the guarded press on the tile, so there is no separate flag to keep in step.
bool AccountDeletionSection::isDeleting() const
{
    return isPressRunning(m_tile);
}

QCoro::Task<void> AccountDeletionSection::deleteAccount()
{
    // The page can be closed during either wait. These pointers turn null when their object is
    // destroyed, whereas this and m_model would dangle.
    const QPointer<AccountDeletionSection> self(this);
    const QPointer<UserProfileModel> model(m_model);
    // With a balance of $5.00 and no tick, the coroutine ends here, before any dialog or call.
    // With no credit the tick does not matter.
    if (holdsCredit(cachedBalance()) && !model->forfeitAccepted) {
        showNoticeSnackBar(this, QStringLiteral("Please confirm that you forfeit\u2026"), 4000);
        model->updatePage();
        co_return;
    }
    const bool confirmed = co_await showConfirmDialog(
        this, QStringLiteral("Delete Account?"),
        QStringLiteral("Are you sure you want to permanently delete your account? This cannot be undone. Any remaining "
                       "credits will be forfeited."),
        QStringLiteral("Delete"), QStringLiteral("Cancel"));
    // Nothing of the section or the model may be touched before this check.
    if (!self || !model)
        co_return;
    if (!confirmed) {
        model->updatePage();
        co_return;
    }
    // Read after the dialog and handed to the call, so the service gets the answer as it stood at
    // confirmation, even when it is false because there was no credit to forfeit.
    const bool forfeitAccepted = model->forfeitAccepted;
    const ActionValue<QStringList> deletion = co_await deleteMyAccountAndLocalData(forfeitAccepted);
    if (!self || !model)
        co_return;
    // The model keeps the outcome as text: "deleted" on success, otherwise the failure's message.
    model->deleteAccountResult = deletion ? QStringLiteral("deleted") : deletion.message();
    if (deletion) {
        // A successful deletion can still return a list of strings; they are joined with commas
        // and shown after the translated notice. The join is direction-isolated so that it does
        // not upset the order of a notice written the other way.
        if (!deletion.value().isEmpty()) {
            const QString notice = TsLocalizations::of(this).getText(QStringLiteral("w6s9cnv2"));
            showNoticeSnackBar(this, notice + isolateDirection(deletion.value().join(QStringLiteral(", ")), notice));
        }
        // Held across the sign-out, so that it does not rebuild the routes under the
        // page; the page goes to the create-account page itself.
        const PreparedAuthEvent authEvent = prepareAuthEvent(this);
        // Sign-out comes only after the deletion succeeded; every earlier exit leaves the user
        // signed in.
        FirebaseAuthManager::instance().signOut();
        clearRedirectLocation(this);
        goNamedAuth(self, QStringLiteral("auth_3_Create"), !self.isNull());
        co_return;
    }
    // The account was not reported deleted, so the page stays and the tile can be pressed again
    // once this coroutine ends.
    showNoticeSnackBar(this, failureText(this, deletion.result()), 4000);
    model->updatePage();
}

void AccountDeletionSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Text alignment and the row's direction are both worked out again for each new width.
    alignTextToStart({m_forfeits, m_heading, m_warning});
    placeDeleteRow();
}

void AccountDeletionSection::placeDeleteRow()
{
    // On a narrow window the tile moves below the texts.
    const int needed = m_heading->sizeHint().width() + m_deleteRow->spacing() + m_tile->sizeHint().width() + 200;
    // The 200 leaves the warning text some width beside the tile. With a heading of 150, spacing
    // of 12 and a tile of 140, the row needs 502 pixels: at 480 it stacks, at 502 it stays side by
    // side.
    m_deleteRow->setDirection(width() < needed ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void AccountDeletionSection::refresh()
{
    const double balance = cachedBalance();
    m_forfeitBox->setVisible(holdsCredit(balance));
    // An unset value becomes false here, which makes the dereference below valid.
    if (!m_model->forfeitCheckboxValue)
        m_model->forfeitCheckboxValue = false;
    {
        // Without the blocker, setChecked() would emit toggled on a change, and its handler would
        // write to the model and update the page from inside a refresh.
        const QSignalBlocker quiet(m_checkBox);
        m_checkBox->setChecked(*m_model->forfeitCheckboxValue);
    }
    m_amount->setText(formatNumber(balance, QStringLiteral("$")));
}

void AccountDeletionSection::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    const TsTextStyle warning = TextStyleHelper::override(theme.bodyMedium(), {.color = theme.error()});
    m_stillHave->setText(texts.getText(QStringLiteral("4w5ec7r2")));
    warning.applyTo(m_stillHave);
    TextStyleHelper::override(theme.bodyMedium(), {.fontWeight = QFont::Bold}).applyTo(m_amount);
    m_forfeits->setText(texts.getText(QStringLiteral("1dzg96ex")));
    warning.applyTo(m_forfeits);
    m_understand->setText(texts.getText(QStringLiteral("svstggr5")));
    theme.bodyMedium().applyTo(m_understand);
    // The label is a separate widget, so the check box has no text of its own for a screen reader.
    m_checkBox->setAccessibleName(m_understand->text());

    m_heading->setText(texts.getText(QStringLiteral("ke9nm7xm")));
    TextStyleHelper::override(theme.titleLarge(), {.color = theme.error(), .fontWeight = QFont::Bold})
        .applyTo(m_heading);
    m_warning->setText(texts.getText(QStringLiteral("mqlhd7vp")));
    TextStyleHelper::override(theme.bodyMedium(), {.color = theme.secondaryText()}).applyTo(m_warning);
    const QString tileText = texts.getText(QStringLiteral("53y37svk"));
    // The cast relies on buildDeleteRow() having given the tap area a DeleteAccount as its
    // content.
    static_cast<DeleteAccount *>(m_tile->content())->setText(tileText);
    m_tile->setAccessibleName(tileText);
    // New texts and fonts change the size hints the placement depends on, and no resize event need
    // follow.
    placeDeleteRow();
}
