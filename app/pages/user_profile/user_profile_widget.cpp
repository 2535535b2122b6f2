/*
 * Builds the profile page around one model, redraws it when something it depends on changes, and
 * loads its stored data once after the first show. Changes to the model, the app state or the user
 * record all lead to scheduleRefresh(), which ends in refresh(), where visibility is decided and
 * sections are updated. The load runs as a detached coroutine that may outlive the page, so it
 * holds a QPointer and tests it after waiting. Construction and destruction both depend on order,
 * because the sections hold a raw pointer to the model.
 */
#include "user_profile_widget.h"

#include "app_state.h"
#include "auth/auth_util.h"
#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "components/action_feedback.h"
#include "components/usage_table/usage_table.h"
#include "custom_code/actions/stores/memory_store.h"
#include "custom_code/actions/stores/projects_store.h"
#include "detached_task.h"
#include "log_categories.h"
#include "pages/user_profile/sections/account_deletion_section.h"
#include "pages/user_profile/sections/key_management_panel.h"
#include "pages/user_profile/sections/log_out_row.h"
#include "pages/user_profile/sections/profile_card.h"
#include "pages/user_profile/sections/profile_layout.h"
#include "pages/user_profile/sections/profile_masking_card.h"
#include "pages/user_profile/sections/profile_memory_card.h"
#include "pages/user_profile/sections/profile_projects_card.h"
#include "pages/user_profile/sections/profile_sidebar.h"
#include "pages/user_profile/sections/profile_updates_row.h"
#include "tessel/internationalization.h"
#include "tessel/page_scroller.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Gives an empty string when there is no user record. That matches neither account type tested
// below, so without a record no balance is requested and the key panel stays hidden.
QString cachedAccountType()
{
    const std::optional<UsersRecord> &record = currentUserRecord();
    return record ? record->accountType() : QString();
}

// The page load, in order: the balance of an individual account, the memory, the
// projects, then the about-me text and the memory switch from what was loaded, then the
// mask words. A store that fails is reported and its part of the page stays empty.
QCoro::Task<void> loadPage(QPointer<UserProfile> page)
{
    // No page test is needed after this wait or the next one, since nothing touches the page until
    // both stores have answered.
    if (cachedAccountType() == QLatin1String("orvane_solo"))
        co_await callRefreshMyBalance(); // the new balance comes back through the document
    const ActionResult memory = co_await loadUserMemory();
    const ActionValue<QList<ProjectSummary>> projects = co_await loadProfileProjects();
    // The page may have been closed during the waits above. Its model goes with it, so this test
    // must come before model() is called.
    if (!page)
        co_return;
    // Both results are reported only now, so a failed memory load does not stop the projects from
    // being loaded.
    reportFailure(page, memory);
    reportFailure(page, projects.result());
    UserProfileModel *model = page->model();
    if (projects)
        model->updatePage([model, &projects] {
            model->loadedProjects = projects.value();
            model->projects = projects.value();
        });
    // Runs even if the memory load failed; the editor and the switch then take whatever the app
    // state holds.
    model->updatePage([model] {
        const TsAppState &state = TsAppState::instance();
        if (model->aboutMeTextController)
            model->aboutMeTextController->setPlainText(state.userMemoryText);
        model->memorySwitchValue = state.userMemoryEnabled;
    });
    const ActionValue<QStringList> maskWords = co_await loadMaskWords();
    // Tested again because the page can also go during this last wait, which would leave `model`
    // dangling.
    if (!page)
        co_return;
    if (!maskWords) {
        reportFailure(page, maskWords.result());
        co_return;
    }
    model->updatePage([model, &maskWords] {
        model->loadedMaskWords = maskWords.value();
        model->maskWords = maskWords.value();
    });
}

} // namespace

// The model is made first, as the sidebar and the sections receive its raw pointer while they are
// built.
UserProfile::UserProfile(QWidget *parent) : QWidget(parent), m_model(createModel<UserProfileModel>(this))
{
    setObjectName(QStringLiteral("UserProfile"));
    setAutoFillBackground(true);
    // From here on, a change made through the model asks for a refresh instead of redrawing at
    // once.
    m_model->setOnUpdate([this] { scheduleRefresh(); });
    // The switches start from the app state; the page load then reads the stored memory.
    m_model->maskingSwitchValue = TsAppState::instance().maskingEnabled();
    m_model->memorySwitchValue = TsAppState::instance().userMemoryEnabled;

    m_sidebar = new ProfileSidebar(m_model.get(), this);
    // buildContent() also sets m_content, the labels and the section pointers. applyLook() and
    // refresh() use them without null tests, so both must come after this line.
    m_scroller = new PageScroller(buildContent(), this);
    m_scroller->setObjectName(QStringLiteral("profileContent"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(m_scroller, 1);

    connect(&TsAppState::instance(), &TsAppState::changed, this, &UserProfile::scheduleRefresh);
    connect(&authenticatedUserStream(), &AuthenticatedUserStream::userRecord, this, &UserProfile::scheduleRefresh);
    applyLook();
    refresh();
}

// The order matters. Left to Qt, child widgets would be deleted in the QWidget destructor, which
// runs after m_model has been destroyed, and the sections would then hold a dangling pointer.
// Deleting them here keeps the model alive until they are gone.
UserProfile::~UserProfile()
{
    // Cleared first, so that a model update made while the sections are being deleted cannot
    // schedule a refresh of a half-destroyed page.
    m_model->setOnUpdate({});
    // The sections hold the model; they go first.
    delete m_sidebar;
    delete m_scroller;
    m_model->dispose();
}

QWidget *UserProfile::buildContent()
{
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("profileSections"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(32, 28, 32, 0);
    column->setSpacing(24);

    auto *header = new QWidget(m_content);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(6);
    m_title = new TsLabel(header);
    m_title->setObjectName(QStringLiteral("profileTitle"));
    m_subtitle = new TsLabel(header);
    m_subtitle->setWordWrap(true);
    headerColumn->addWidget(m_title);
    headerColumn->addWidget(m_subtitle);

    UserProfileModel *model = m_model.get();
    m_profileCard = new ProfileCard(model, m_content);
    m_usageTable = new UsageTable(m_content);
    m_maskingCard = new ProfileMaskingCard(model, m_content);
    m_memoryCard = new ProfileMemoryCard(model, m_content);
    m_projectsCard = new ProfileProjectsCard(model, m_content);
    m_keyPanel = new KeyManagementPanel(model, m_content);
    m_logOutRow = new LogOutRow(model, m_content);
    m_updatesRow = new ProfileUpdatesRow(model, m_content);
    m_deletion = new AccountDeletionSection(model, m_content);

    // The order of this list is the order on screen, from top to bottom. A new section must be
    // added here as well as created above.
    for (QWidget *section : QList<QWidget *>{header, m_profileCard, m_usageTable, m_maskingCard, m_memoryCard,
                                             m_projectsCard, m_keyPanel, m_logOutRow, m_updatesRow, m_deletion})
        column->addWidget(section);
    column->addSpacing(32 - column->spacing());
    // Takes up the spare height when the window is taller than the content, so the sections stay
    // at the top instead of spreading out.
    column->addStretch(1);
    return m_content;
}

void UserProfile::scheduleRefresh()
{
    ::scheduleRefresh(this, [this] { refresh(); });
}

// Reads the theme and the texts anew on each call, so it can be run again after either changes.
// The page, the viewport and the content get the same palette, which gives them one background
// colour.
void UserProfile::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme.primaryBackground());
    setPalette(colours);
    m_scroller->viewport()->setPalette(colours);
    m_content->setPalette(colours);
    m_title->setText(texts.getText(QStringLiteral("o7i4na6z")));
    TextStyleHelper::override(theme.headlineMedium(), {.fontWeight = QFont::Bold}).applyTo(m_title);
    m_subtitle->setText(texts.getText(QStringLiteral("d7sffgeg")));
    TextStyleHelper::override(theme.bodyMedium(), {.color = theme.secondaryText()}).applyTo(m_subtitle);
    alignTextToStart({m_title, m_subtitle});
}

// Works from the current app state, user record and model, and keeps nothing between calls, so
// repeated calls are harmless. The usage table, the log-out row and the updates row are not
// refreshed from here.
void UserProfile::refresh()
{
    const QString accountType = cachedAccountType();
    const bool memoryOn = TsAppState::instance().userMemoryEnabled;
    // Both conditions are read on every refresh. If the account type stops being "corp_admin"
    // while showKeyManagement is still true, the next refresh hides the panel.
    const bool keyPanelShown = accountType == QLatin1String("corp_admin") && m_model->showKeyManagement;

    m_sidebar->refresh();
    m_profileCard->refresh();
    m_maskingCard->refresh();
    m_memoryCard->refresh();
    m_projectsCard->setVisible(memoryOn);
    m_keyPanel->setVisible(keyPanelShown);
    // A hidden section is refreshed when it shows again.
    if (memoryOn)
        m_projectsCard->refresh();
    if (keyPanelShown)
        m_keyPanel->refresh();
    m_deletion->refresh();
}

void UserProfile::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_pageLoadStarted)
        return;
    // Set before the timer is started, so a page hidden and shown again before the load begins
    // does not start a second one.
    m_pageLoadStarted = true;
    // After the first frame, once.
    QTimer::singleShot(0, this, [this] {
        // The page is passed as a parameter, not captured. A coroutine copies its parameters into
        // its own frame, whereas captures live in the lambda object, which is gone while the load
        // is still waiting.
        auto run = [](QPointer<UserProfile> page) -> QCoro::Task<> {
            // Catching here lets a load that threw a standard exception still reach the code
            // below, so pageLoadEnded() means that the load has finished, not that it succeeded.
            try {
                co_await loadPage(page);
            } catch (const std::exception &error) {
                qCWarning(lcUi).noquote() << QStringLiteral("profile load: ") + QString::fromUtf8(error.what());
            }
            // If the page was closed during the load, there is no flag to set and nothing to emit
            // the signal.
            if (page) {
                page->m_pageLoadDone = true;
                emit page->pageLoadEnded();
            }
        };
        launchDetached(run(QPointer<UserProfile>(this)), QStringLiteral("profile load:"));
    });
}

// Receives presses on the page's bare areas and those that a child widget ignored; a press that a
// child accepts does not get here.
void UserProfile::mousePressEvent(QMouseEvent *event)
{
    // A tap outside a field takes the keyboard focus away.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
