/*
 * Shows the members of a company and lets those who are not admins be revoked after a
 * confirmation. The first show starts _load(), which fetches the list and stores it with the
 * company id; _revoke() passes that id on and then runs _load() again, so the rows come from the
 * server's answer and not from a local edit. refresh() rebuilds the whole content from the loading
 * flag, the error, the members and the uid being revoked, so a change to any of these needs a
 * refresh() after it. Both coroutines hold the widget through a QPointer and test it again after
 * waiting.
 */
#include "team_member_list.h"

#include "backend/custom_cloud_functions/call_failure_text.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "custom_code/widgets/elided_label.h"
#include "detached_task.h"
#include "log_categories.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"
#include "tessel/ts_spinner.h"
#include "tessel/util/json_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kRevokedStatus = QStringLiteral("member_revoked");

QLabel *hintLabel(const QString &text, const TesselTheme &theme, QWidget *parent)
{
    auto *label = new TsLabel(text, parent);
    // Wrapping lets a long translation grow downwards and not widen the list.
    label->setWordWrap(true);
    TsTextStyle style = theme.bodySmall();
    style.color = theme.secondaryText();
    style.applyTo(label);
    return label;
}

} // namespace

TeamMemberList::TeamMemberList(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("teamMemberList"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void TeamMemberList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts a load; later loads come from the retry button or the end of
    // _revoke().
    if (m_started)
        return;
    m_started = true;
    launchDetached(_load(QPointer<TeamMemberList>(this)), QStringLiteral("team members:"));
}

// False for a deleted widget and for one hidden by itself or through an ancestor, so callers need
// no null check of their own.
bool TeamMemberList::isShown(const QPointer<TeamMemberList> &self)
{
    return self && self->isVisible();
}

QString TeamMemberList::text(const char *key) const
{
    return TsLocalizations::of(this).getText(QString::fromLatin1(key));
}

void TeamMemberList::_snack(const QString &message)
{
    showNoticeSnackBar(this, message);
}

// companyId must not be null; it is cleared first, so data that is not an object yields an empty
// id along with an empty list.
QList<TeamMemberList::TeamMember> TeamMemberList::readMembers(const QJsonValue &data, QString *companyId)
{
    QList<TeamMember> members;
    companyId->clear();
    if (!data.isObject())
        return members;
    const QJsonObject map = data.toObject();
    *companyId = jsonTextOrEmpty(map.value(QStringLiteral("companyId")));
    // A missing or mistyped "members" becomes an empty array, and entries that are not objects are
    // skipped.
    for (const QJsonValue &entry : map.value(QStringLiteral("members")).toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject member = entry.toObject();
        // Only a JSON true makes an admin. The text "true" or the number 1 counts as false, and
        // such a member's row gets a revoke button.
        const QJsonValue isAdmin = member.value(QStringLiteral("isAdmin"));
        members.append({jsonTextOrEmpty(member.value(QStringLiteral("uid"))),
                        jsonTextOrEmpty(member.value(QStringLiteral("email"))), isAdmin.isBool() && isAdmin.toBool()});
    }
    return members;
}

QCoro::Task<void> TeamMemberList::_load(QPointer<TeamMemberList> self)
{
    if (isShown(self)) {
        // Clearing the error lets a retry replace the failure hint. refresh() shows the spinner
        // only while no members are held, so the reload after a revocation leaves the present rows
        // standing.
        self->m_loading = true;
        self->m_error.clear();
        self->refresh();
    }
    try {
        const QJsonValue data = co_await callCloudFunction(QStringLiteral("listCompanyMembers"), QJsonObject());
        QString companyId;
        const QList<TeamMember> members = readMembers(data, &companyId);
        if (!isShown(self))
            co_return;
        // The id and the members come from the same answer and are replaced together, so _revoke()
        // does not pair a member with another list's company.
        self->m_companyId = companyId;
        self->m_members = members;
        self->m_loading = false;
        self->refresh();
    } catch (const std::exception &error) {
        // Touches no member of the widget, so the failure is logged even if the widget is gone.
        qCWarning(lcNet).noquote() << QStringLiteral("TeamMemberList: listCompanyMembers failed: ")
                + describeCallFailure(error);
        if (isShown(self)) {
            // Just a marker: refresh() tests whether it is empty and shows its own localized hint.
            self->m_error = QStringLiteral("load");
            self->m_loading = false;
            self->refresh();
        }
    }
}

// The member is taken by value because the rows and m_members are replaced while this coroutine is
// suspended; a reference into either could dangle.
QCoro::Task<void> TeamMemberList::_revoke(QPointer<TeamMemberList> self, TeamMember member)
{
    if (!self)
        co_return;
    const QString title = self->text("fcyjl586");
    const QString question = self->text("78uzitjw");
    const QString yes = self->text("0hat8vj0");
    const QString no = self->text("ybwvln4g");
    const bool confirmed = co_await showConfirmDialog(self, title, question, yes, no);
    // The dialog may stay open for long, so the widget is tested again before its state is
    // touched.
    if (!confirmed || !isShown(self))
        co_return;
    // From here until the uid is cleared, this member's row shows a spinner and the other revoke
    // buttons are disabled, which keeps revocations to one at a time.
    self->m_revokingUid = member.uid;
    self->refresh();
    const std::optional<QString> status = co_await callRevokeMember(self->m_companyId, member.uid);
    if (!isShown(self))
        co_return;
    self->m_revokingUid.clear();
    self->refresh();
    // An absent status compares unequal to any text, so it takes the failure message like every
    // other status.
    if (status == kRevokedStatus)
        self->_snack(self->text("08g7hm4g"));
    else
        self->_snack(self->text("amh0arne"));
    // Reloads after a failure too, so the list shows what the server now holds.
    co_await _load(self);
}

void TeamMemberList::refresh()
{
    const TesselTheme &theme = TesselTheme::of(this);
    // The click that led here may come from a button inside the old content, so that content is
    // deleted later and not during its own signal. Hiding it keeps the old and new contents from
    // showing together until then.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    auto *content = new QWidget(this);
    m_content = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The error is tested before the rows, so a failed reload shows the hint and the retry button
    // even if earlier members are still held.
    if (m_loading && m_members.isEmpty()) {
        auto *spinner = new TsSpinner(32, content);
        spinner->setColor(theme.primary());
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (!m_error.isEmpty()) {
        column->setSpacing(8);
        column->addWidget(hintLabel(text("20fan6lc"), theme, content));
        auto *retry = new QPushButton(text("6yopv4gb"), content);
        retry->setFlat(true);
        retry->setCursor(Qt::PointingHandCursor);
        retry->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 8px; }").arg(theme.primary().name()));
        theme.labelLarge().applyTo(retry);
        connectGuardedPress(
            retry, &QPushButton::clicked, [this] { return _load(QPointer<TeamMemberList>(this)); },
            QStringLiteral("Try again"));
        column->addWidget(retry, 0, Qt::AlignLeading);
    } else {
        for (const TeamMember &member : std::as_const(m_members))
            column->addWidget(memberRow(member, content));
        // With one member the hint stands below that row; with none it is all that is shown.
        if (m_members.size() < 2)
            column->addWidget(hintLabel(text("fw70mzv9"), theme, content));
    }
    m_layout->addWidget(content);
}

QWidget *TeamMemberList::memberRow(const TeamMember &member, QWidget *parent)
{
    const TesselTheme &theme = TesselTheme::of(this);
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("teamMemberRow"));
    // The selector goes by object name because a rule for QFrame would also draw the border around
    // labels inside the row, QLabel being a QFrame. HexArgb keeps the colour's alpha.
    row->setStyleSheet(QStringLiteral("#teamMemberRow { border: 1px solid %1; border-radius: 8px; }")
                           .arg(theme.alternate().name(QColor::HexArgb)));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(16);
    const QString shown = member.isAdmin ? member.email + QStringLiteral("  ") + text("8v7n2abs") : member.email;
    // In Arabic the address stands at the right and the marker after it to its left,
    // whatever letters the text begins with: the label reads in its own direction.
    auto *email = new ElidedLabel(row);
    email->setFullText(shown);
    email->setToolTip(plainToolTip(shown));
    TsTextStyle emailStyle = theme.labelLarge();
    emailStyle.color = theme.primaryText();
    emailStyle.applyTo(email);
    line->addWidget(email, 1);
    // An admin's row ends here, without a revoke button.
    if (member.isAdmin)
        return row;
    // The test for empty matters: a member whose uid is missing has an empty one, which would
    // equal the cleared m_revokingUid and show a spinner with nothing running.
    if (!m_revokingUid.isEmpty() && member.uid == m_revokingUid) {
        auto *spinner = new TsSpinner(20, row);
        spinner->setColor(theme.primary());
        line->addWidget(spinner);
        return row;
    }
    auto *revoke = new QPushButton(text("rqiy6i7p"), row);
    revoke->setCursor(Qt::PointingHandCursor);
    revoke->setEnabled(m_revokingUid.isEmpty());
    revoke->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 4px;"
                                         " padding: 6px 14px; }"
                                         "QPushButton:disabled { background: %2; }")
                              .arg(theme.error().name(), theme.error().lighter(150).name()));
    TsTextStyle revokeStyle = theme.labelLarge();
    revokeStyle.color = Qt::white;
    revokeStyle.applyTo(revoke);
    // refresh() discards this button while _revoke() is still running, so the coroutine gets its
    // own pointer and member and does not depend on the lambda's captures.
    connectGuardedPress(
        revoke, &QPushButton::clicked, [this, member] { return _revoke(QPointer<TeamMemberList>(this), member); },
        QStringLiteral("Revoke member"));
    line->addWidget(revoke);
    return row;
}
