#pragma once

#include "pages/user_profile/user_profile_model.h"
#include "tessel/ts_look.h"

#include <QWidget>
#include <memory>

class AccountDeletionSection;
class CompanyPlanCard;
class KeyManagementPanel;
class LogOutRow;
class ProfileCard;
class ProfileMaskingCard;
class ProfileMemoryCard;
class ProfileProjectsCard;
class ProfileSidebar;
class ProfileUpdatesRow;
class QLabel;
class QScrollArea;
class UsageTable;

// The account-settings page: the sidebar and, scrolling beside it, the header, the
// profile card, the usage view, the masking and memory cards, the Projects card (with
// the memory on), the company key panel (a company admin who asked for it), log-out,
// updates and account deletion. After the first frame it loads the balance (individual
// accounts), the memory, the projects and the mask words once.
class UserProfile : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit UserProfile(QWidget *parent = nullptr);
    ~UserProfile() override;

    void refresh();

    UserProfileModel *model() const { return m_model.get(); }
    ProfileSidebar *sidebar() const { return m_sidebar; }
    ProfileCard *profileCard() const { return m_profileCard; }
    ProfileProjectsCard *projectsCard() const { return m_projectsCard; }
    KeyManagementPanel *keyManagementPanel() const { return m_keyPanel; }
    ProfileUpdatesRow *updatesRow() const { return m_updatesRow; }
    LogOutRow *logOutRow() const { return m_logOutRow; }
    AccountDeletionSection *deletionSection() const { return m_deletion; }
    // True once the page load after the first frame has run to its end.
    bool isPageLoadDone() const { return m_pageLoadDone; }

signals:
    void pageLoadEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *buildContent();
    void scheduleRefresh();
    void applyLook() override;

    std::unique_ptr<UserProfileModel> m_model;
    ProfileSidebar *m_sidebar = nullptr;
    QScrollArea *m_scroller = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    ProfileCard *m_profileCard = nullptr;
    UsageTable *m_usageTable = nullptr;
    ProfileMaskingCard *m_maskingCard = nullptr;
    ProfileMemoryCard *m_memoryCard = nullptr;
    ProfileProjectsCard *m_projectsCard = nullptr;
    KeyManagementPanel *m_keyPanel = nullptr;
    LogOutRow *m_logOutRow = nullptr;
    ProfileUpdatesRow *m_updatesRow = nullptr;
    AccountDeletionSection *m_deletion = nullptr;
    bool m_pageLoadStarted = false;
    bool m_pageLoadDone = false;
};
