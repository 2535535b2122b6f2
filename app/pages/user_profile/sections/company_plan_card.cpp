/*
 * Shows one company's plan, seats and subscription status from a live watch on its document, and
 * starts the change, revoke and cancel actions. An event of the user's document leads to
 * refresh(), which first points the watch at the right company, then renews texts and colours, and
 * last picks what is visible. The watch's callbacks store a record or a failure flag and go back
 * through refresh(). The actions are coroutines that hold the card by QPointer, because it can be
 * destroyed while a dialog or a cloud call is awaited.
 */
#include "company_plan_card.h"

#include "auth/auth_util.h"
#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "components/dialog_named_changeplandialog/dialog_named_changeplandialog_widget.h"
#include "components/dialog_named_revokememberdialog/dialog_named_revokememberdialog_widget.h"
#include "custom_code/functions/bidi_isolate.h"
#include "document_client.h"
#include "log_categories.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"
#include "tessel/ts_spinner.h"
#include "tessel/util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kNoticeMs = 4000;

// Ends in "after " because cancelPlan() appends the date and a full stop. The same text is handed
// to isolateDirection() as the sentence that the date is set into.
const QString kCancelTextStart = QStringLiteral(
    "Subscription canceled. You and your team keep full access until your current payment cycle ends — no further "
    "charges, and no refund for time already paid. After that, each member continues with individual credits. You "
    "can delete your account after ");

// A date as a sentence of the card shows it, in the language's own form, on one line: a
// no-break space keeps its day, month and year together.
QString shownDate(const QString &format, const std::optional<QDateTime> &dateTime, const QString &language)
{
    // With the format "d MMM y" an English "5 Mar 2025" keeps its look, but both of its spaces
    // become U+00A0, so a line can break before the date and not inside it.
    return dateTimeFormat(format, dateTime, language).replace(QLatin1Char(' '), QChar(0x00A0));
}

// Empty both without a user record and for a record whose company id is empty; callers cannot tell
// the two apart.
QString userCompanyId()
{
    const std::optional<UsersRecord> &user = currentUserRecord();
    return user ? user->companyId() : QString();
}

// Shared by the constructor and applyLook(), so a button keeps its size and padding when the theme
// changes; only the fill differs between the buttons. The text is white whatever the theme.
TsButtonOptions buttonOptions(const TesselTheme &theme, const QColor &fill)
{
    TsButtonOptions options;
    options.textStyle = theme.titleSmall();
    options.textStyle.color = Qt::white;
    options.color = fill;
    options.height = 40;
    options.padding = QMargins(16, 0, 16, 0);
    options.borderRadius = 8;
    return options;
}

} // namespace

CompanyPlanCard::CompanyPlanCard(UserProfileModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_spinner(new TsSpinner(50, this))
    , m_loadFailure(new TsLabel(this))
    , m_body(new QWidget(this))
    , m_planCaption(new TsLabel(m_body))
    , m_plan(new TsLabel(m_body))
    , m_seatsCaption(new TsLabel(m_body))
    , m_activeSeats(new TsLabel(m_body))
    , m_seatsSeparator(new TsLabel(m_body))
    , m_maxSeats(new TsLabel(m_body))
    , m_statusCaption(new TsLabel(m_body))
    , m_status(new TsLabel(m_body))
{
    setObjectName(QStringLiteral("companyPlanCard"));
    const TesselTheme &theme = TesselTheme::of(this);
    // The handlers capture this pointer instead of the card. changePlan() and cancelPlan() take it
    // by value, so each running coroutine has its own copy, which turns null when the card is
    // destroyed.
    QPointer<CompanyPlanCard> self(this);
    m_changePlan = new TsButton(
        QString(), [self]() -> QCoro::Task<void> { co_await changePlan(self); },
        buttonOptions(theme, TesselTheme::brandBlue()), m_body);
    m_revokeMember = new TsButton(
        QString(),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await showRevokeMemberDialog(self);
        },
        buttonOptions(theme, theme.error()), m_body);
    m_cancelPlan = new TsButton(
        QString(), [self]() -> QCoro::Task<void> { co_await cancelPlan(self); }, buttonOptions(theme, theme.error()),
        m_body);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Spinner, failure line and body share one column; refresh() shows exactly one of them. The
    // labels and buttons are children of m_body, so hiding it hides them together.
    outer->addWidget(m_spinner, 0, Qt::AlignCenter);
    outer->addWidget(m_loadFailure);
    outer->addWidget(m_body);

    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    status->addWidget(m_planCaption);
    status->addWidget(m_plan);
    status->addSpacing(18);
    status->addWidget(m_seatsCaption);
    status->addWidget(m_activeSeats);
    status->addWidget(m_seatsSeparator);
    status->addWidget(m_maxSeats);
    status->addSpacing(18);
    status->addWidget(m_statusCaption);
    status->addWidget(m_status);
    status->addStretch(1);
    column->addLayout(status);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    for (TsButton *button : {m_changePlan, m_revokeMember, m_cancelPlan})
        actions->addWidget(button);
    actions->addStretch(1);
    column->addLayout(actions);

    connect(&authenticatedUserStream(), &AuthenticatedUserStream::userRecord, this, [this] { refresh(); });
    // Fills the card at once instead of waiting for the next event of the user's document, and
    // starts the first watch.
    refresh();
}

// Defined here and not in the header, which only forward-declares DocumentWatch: the unique_ptr
// needs the complete type to delete it.
CompanyPlanCard::~CompanyPlanCard() = default;

// A new company id (also the first) starts a new watch; the card waits for its record.
void CompanyPlanCard::followCompany()
{
    const QString companyId = userCompanyId();
    // The test of m_watch matters on the first call: m_companyId starts empty, so an empty company
    // id would otherwise count as already followed. The early return also lets the watch's
    // callbacks call refresh() without restarting the watch.
    if (m_watch && companyId == m_companyId)
        return;
    m_companyId = companyId;
    // Dropped at once, so that the former company's plan is not shown under the new id while its
    // record is awaited.
    m_record.reset();
    m_watchFailing = false;
    // The assignment also destroys the watch on the former company.
    m_watch = CompaniesRecord::getDocument(
        companyRef(companyId), this,
        [this](const CompaniesRecord &record) {
            m_record = record;
            // Cleared by a good read, so the next failure is logged again as the start of a new
            // run.
            m_watchFailing = false;
            refresh();
        },
        [this](const QString &reason) { watchFailed(reason); });
}

// The watch reads on at its interval, so a later read may still bring the record; a
// record already shown stays. Logged once for each run of failed reads.
void CompanyPlanCard::watchFailed(const QString &reason)
{
    if (!m_watchFailing)
        qCWarning(lcUi).noquote() << QStringLiteral("Company plan card: the company could not be loaded: ") + reason;
    m_watchFailing = true;
    refresh();
}

void CompanyPlanCard::refresh()
{
    // Has to come first: it can clear m_record and m_watchFailing, which the visibility lines
    // below read.
    followCompany();
    applyLook();
    // Without a record the flag chooses between spinner and failure line. Once a record is there
    // the body shows, even if a later read sets the flag again.
    m_spinner->setVisible(!m_record && !m_watchFailing);
    m_loadFailure->setVisible(!m_record && m_watchFailing);
    m_body->setVisible(m_record.has_value());
    if (!m_record)
        return;
    m_plan->setText(m_record->plan());
    m_activeSeats->setText(QString::number(m_record->activeSeatsCount()));
    m_maxSeats->setText(QString::number(m_record->maxSeats()));
    m_status->setText(m_record->subscriptionStatus());
}

// Sets captions, styles and button options only. The values in m_plan, m_activeSeats, m_maxSeats
// and m_status are left to refresh(), which has the record.
void CompanyPlanCard::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    m_spinner->setColor(theme.primary());
    TextStyleHelper::override(theme.bodyMedium(), {.color = theme.error()}).applyTo(m_loadFailure);
    m_loadFailure->setText(texts.getText(QStringLiteral("c7m2qk9f")));
    const TsTextStyle plain = theme.bodyMedium();
    for (QLabel *label : {m_planCaption, m_plan, m_seatsCaption, m_activeSeats, m_seatsSeparator, m_maxSeats, m_status})
        plain.applyTo(label);
    TextStyleHelper::override(plain, {.fontWeight = QFont::Bold}).applyTo(m_statusCaption);
    m_planCaption->setText(texts.getText(QStringLiteral("r706bls2")));
    m_seatsCaption->setText(texts.getText(QStringLiteral("mch759mb")));
    m_seatsSeparator->setText(texts.getText(QStringLiteral("6inlwe6w")));
    m_statusCaption->setText(texts.getText(QStringLiteral("dilpen7h")));
    const std::pair<TsButton *, QString> buttons[] = {{m_changePlan, QStringLiteral("4cv6uo23")},
                                                      {m_revokeMember, QStringLiteral("ob73961s")},
                                                      {m_cancelPlan, QStringLiteral("dc7hf3p3")}};
    for (const auto &[button, key] : buttons) {
        button->setText(texts.getText(key));
        button->setAccessibleName(button->text());
    }
    // Sent again because the options hold copies of the theme's colours and text style, taken when
    // the button was made.
    m_changePlan->setOptions(buttonOptions(theme, TesselTheme::brandBlue()));
    m_revokeMember->setOptions(buttonOptions(theme, theme.error()));
    m_cancelPlan->setOptions(buttonOptions(theme, theme.error()));
}

QCoro::Task<void> CompanyPlanCard::changePlan(QPointer<CompanyPlanCard> self)
{
    if (!self || !self->m_record)
        co_return;
    // A change that is already pending ends the action with a notice, so the plan dialog opens
    // only when none is scheduled.
    if (!self->m_record->pendingPlanChange().isEmpty()) {
        const QString date = shownDate(QStringLiteral("yMMMd"), self->m_record->pendingPlanEffectiveAt(),
                                       TsLocalizations::of(self).languageCode());
        const QString notice = QStringLiteral("A plan change is already scheduled for.");
        showNoticeSnackBar(self, notice + isolateDirection(date, notice), kNoticeMs);
        co_return;
    }
    co_await showChangePlanDialog(self);
}

QCoro::Task<void> CompanyPlanCard::cancelPlan(QPointer<CompanyPlanCard> self)
{
    if (!self || !self->m_record)
        co_return;
    const QString date = shownDate(QStringLiteral("d MMM y"), self->m_record->cancelEffectiveAt(),
                                   TsLocalizations::of(self).languageCode());
    const QString text = kCancelTextStart + isolateDirection(date, kCancelTextStart) + QStringLiteral(".");
    const bool confirmed = co_await showConfirmDialog(self, QStringLiteral("Cancel subscription?"), text,
                                                      QStringLiteral("Confirm Cancel"), QStringLiteral("Keep"));
    // If the card went away while the dialog was open, even a confirmed cancellation stops here,
    // before the cloud call.
    if (!confirmed || !self)
        co_return;
    // The company id is read from the user's record after the confirmation, not taken from
    // m_companyId. A returned text is shown as it is; an empty optional gives the translated
    // fallback notice.
    const std::optional<QString> result = co_await callCancelCorporateSubscription(userCompanyId());
    if (!self)
        co_return;
    if (result)
        showNoticeSnackBar(self, *result, kNoticeMs);
    else
        showNoticeSnackBar(self, TsLocalizations::of(self).getText(QStringLiteral("8kd3ushf")), kNoticeMs);
    if (QPointer<UserProfileModel> model = self->m_model) {
        // Stored before updatePage(), so that whatever the update runs already finds the result.
        // An empty optional replaces an earlier result too.
        model->cancelPlanResult = result;
        model->updatePage();
    }
}
