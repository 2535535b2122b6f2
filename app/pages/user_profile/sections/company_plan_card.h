#pragma once

#include "backend/schema/companies_record.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class DocumentWatch;
class QLabel;
class TsButton;
class TsSpinner;
class UserProfileModel;

// The company's plan, seats and status, with change-plan, members and cancel actions.
// The values come live from the company document of the signed-in user's company id
// (followed through the user's document); until a record arrives only a spinner shows,
// or, once the document could not be read, a line that says so.
class CompanyPlanCard : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit CompanyPlanCard(UserProfileModel *model, QWidget *parent = nullptr);
    ~CompanyPlanCard() override;

    // Re-applies the page model and the signed-in user's document.
    void refresh();

    // The last company record delivered, if any.
    const std::optional<CompaniesRecord> &record() const { return m_record; }
    TsButton *changePlanButton() const { return m_changePlan; }
    TsButton *revokeMemberButton() const { return m_revokeMember; }
    TsButton *cancelPlanButton() const { return m_cancelPlan; }

private:
    void followCompany();
    void watchFailed(const QString &reason);
    void applyLook() override;
    static QCoro::Task<void> changePlan(QPointer<CompanyPlanCard> self);
    static QCoro::Task<void> cancelPlan(QPointer<CompanyPlanCard> self);

    QPointer<UserProfileModel> m_model;
    QString m_companyId;
    std::unique_ptr<DocumentWatch> m_watch;
    std::optional<CompaniesRecord> m_record;
    bool m_watchFailing = false; // the last read of the company document failed

    TsSpinner *m_spinner;
    QLabel *m_loadFailure;
    QWidget *m_body;
    QLabel *m_planCaption;
    QLabel *m_plan;
    QLabel *m_seatsCaption;
    QLabel *m_activeSeats;
    QLabel *m_seatsSeparator;
    QLabel *m_maxSeats;
    QLabel *m_statusCaption;
    QLabel *m_status;
    TsButton *m_changePlan;
    TsButton *m_revokeMember;
    TsButton *m_cancelPlan;
};
