/*
 * Runs the workspace screen, where one prompt goes to several AI platforms. User actions and
 * finished loads change the screen's model or the shared app state, and both lead to
 * scheduleRefresh(), which merges the calls into one refresh() that copies the state into the
 * widgets. The first show starts a single background load of the projects and the model catalogue.
 * Coroutines hold the page through a QPointer and the model through a shared_ptr, because the
 * screen can close while they wait; they check the page before using it again.
 */
#include "pages/multi_prompt_workspace/multi_prompt_workspace_widget.h"

#include "app_state.h"
#include "auth/auth_util.h"
#include "backend/api_requests/get_open_router_models_call.h"
#include "components/action_feedback.h"
#include "components/ai_platform_box/ai_platform_box.h"
#include "components/new_session/new_session.h"
#include "components/tap_area/tap_area.h"
#include "components/toggle_switch/toggle_switch.h"
#include "custom_code/actions/open_chat_in_workspace.h"
#include "custom_code/actions/prompt_engine/model_catalogue.h"
#include "custom_code/actions/prompt_engine/platform_slots.h"
#include "custom_code/actions/stores/projects_store.h"
#include "custom_code/actions/update_actions.h"
#include "custom_code/functions/attachment_kinds.h"
#include "custom_code/widgets/prompt_workspace_strip.h"
#include "detached_task.h"
#include "log_categories.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_model.h"
#include "pages/multi_prompt_workspace/new_project_sheet.h"
#include "pages/multi_prompt_workspace/projects_panel.h"
#include "pages/multi_prompt_workspace/prompt_bar.h"
#include "pages/multi_prompt_workspace/prompt_drop_zone.h"
#include "pages/multi_prompt_workspace/send_prompt_action.h"
#include "pages/multi_prompt_workspace/tile_flow.h"
#include "pages/multi_prompt_workspace/workspace_sidebar.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"
#include "tessel/upload_data.h"
#include "tessel/util/json_path.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Loads the projects, then the catalogue, then starts the update check. Failing to load the
// projects is reported but does not stop the rest; a closed page ends the load at the next check.
QCoro::Task<> firstFrameLoad(QPointer<MultiPromptWorkspace> page, std::shared_ptr<MultiPromptWorkspaceModel> model)
{
    TsAppState &state = TsAppState::instance();
    const ActionValue<QList<ProjectSummary>> projects = co_await loadProfileProjects();
    if (!page)
        co_return;
    if (projects) {
        model->initialProjects = projects.value();
        // This list is the one refresh() hands to the projects panel.
        model->workspaceProjects = projects.value();
    } else {
        reportFailure(page, projects.result());
    }
    // Shows the projects without waiting for the catalogue.
    model->updatePage();

    const ApiCallResponse catalogue = co_await GetOpenRouterModelsCall::call();
    if (!page)
        co_return;
    model->modelsApiResult = catalogue;
    model->updatePage();
    // A failed call skips this block and still reaches the update check, while a successful reply
    // without a "data" array leaves the function before it.
    if (catalogue.succeeded()) {
        const QJsonValue data = catalogue.jsonBody ? catalogue.jsonBody->toObject().value(QStringLiteral("data"))
                                                   : QJsonValue();
        if (!data.isArray())
            co_return; // a reply without a list ends the load here
        QList<QJsonObject> list;
        for (const QJsonValue &entry : data.toArray())
            list.append(entry.toObject());
        state.aiModelList = list;
        // Neither call is given the page, so one check after both is enough. The list stored above
        // stays in the app state even if the page has closed meanwhile.
        co_await PromptEngine::buildDynamicSelectedModels();
        co_await PromptEngine::loadHonestZdrModelIds();
        if (!page)
            co_return;
        if (balanceRefusesSending())
            showNoticeSnackBar(page, QStringLiteral("Balance is zero. Please top up your credits to send prompts."),
                               4000);
        model->updatePage();
    }
    // Detached, so the end of the first-frame load does not wait for the update check.
    launchDetached(initAutoUpdater(), QStringLiteral("update check:"));
}

// The projects are read again however the sheet was closed, as its outcome is not passed back
// here. If that read fails, the panel keeps the list it had.
QCoro::Task<> openNewProjectSheet(QPointer<MultiPromptWorkspace> page, std::shared_ptr<MultiPromptWorkspaceModel> model)
{
    auto *sheet = new NewProjectSheet([](QString name) { return createProject(std::move(name)); });
    co_await showBottomSheet(page, sheet, 0);
    if (!page)
        co_return;
    model->updatePage();
    const ActionValue<QList<ProjectSummary>> projects = co_await loadProfileProjects();
    if (!page)
        co_return;
    if (!projects) {
        reportFailure(page, projects.result());
        co_return;
    }
    model->sheetProjects = projects.value();
    model->workspaceProjects = projects.value();
    model->updatePage();
}

QCoro::Task<> openProjectChat(QPointer<MultiPromptWorkspace> page, qint64 chatId, double width)
{
    co_await openChatInWorkspace(chatId, width);
    // As the history's Open Chat: a page shown outside the router has nowhere to go.
    const QString workspace = QStringLiteral("MultiPromptWorkspace");
    // The chat is opened in either case; a page closed meanwhile only drops the navigation.
    if (page)
        co_await pushNamed(page, workspace);
}

} // namespace

MultiPromptWorkspace::MultiPromptWorkspace(QWidget *parent)
    : QWidget(parent)
    , m_model(std::make_shared<MultiPromptWorkspaceModel>())
{
    setObjectName(QStringLiteral("MultiPromptWorkspace"));
    setAutoFillBackground(true);
    // The callback holds a bare `this`, although a running coroutine may keep the model alive
    // longer than the page. The destructor therefore has to clear it.
    m_model->setOnUpdate([this] { scheduleRefresh(); });
    // Must be set before buildTilesRow(), which gives the switch its first position from this
    // value.
    m_model->switchValue = TsAppState::instance().isPrivacyModeEnabled();

    m_sidebar = new WorkspaceSidebar(this);
    m_workArea = new QWidget(this);
    m_workArea->setObjectName(QStringLiteral("workArea"));
    // The strip fills the height between the header and the tiles row, also while it
    // shows no pane: the tiles and the prompt bar stay at the bottom.
    auto *stripArea = new QWidget(m_workArea);
    stripArea->setObjectName(QStringLiteral("stripArea"));
    stripArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_strip = new PromptWorkspaceStrip(stripArea);
    auto *stripLayout = new QVBoxLayout(stripArea);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(m_strip);
    m_promptBar = new PromptBar(m_workArea);
    m_model->textController = m_promptBar->field();

    auto *work = new QVBoxLayout(m_workArea);
    work->setContentsMargins(16, 12, 16, 0);
    work->setSpacing(8);
    work->addWidget(buildHeader());
    work->addWidget(stripArea, 1);
    work->addWidget(buildTilesRow());
    work->addWidget(m_promptBar);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(m_workArea, 1);

    // The handler holds the model weakly, so it does not keep it alive; files that arrive after
    // the model is gone are dropped.
    std::weak_ptr<MultiPromptWorkspaceModel> weakModel = m_model;
    m_dropZone = new PromptDropZone(m_workArea, [weakModel](QList<TsUploadedFile> files) {
        if (const auto model = weakModel.lock()) {
            model->uploadedFilePath = combineUploadedFiles(model->uploadedFilePath, files);
            model->updatePage();
        }
    });
    // The field takes drops itself; its file drags belong to the zone.
    m_dropZone->watchDropsOf(m_promptBar->field());
    // A QTextEdit gets its drag events on the viewport, so watching the field alone would miss
    // them.
    m_dropZone->watchDropsOf(m_promptBar->field()->viewport());

    connect(m_sidebar, &WorkspaceSidebar::menuTapped, this, [this] {
        m_model->sidebarExpanded = !m_model->sidebarExpanded;
        m_model->updatePage();
    });
    ProjectsPanel *panel = m_sidebar->projectsPanel();
    connect(panel, &ProjectsPanel::projectChosen, this, [this](qint64 id) {
        TsAppState::instance().currentProjectId = id;
        m_model->updatePage();
    });
    connect(panel, &ProjectsPanel::chatTapped, this, [this, panel](qint64 chatId) {
        // Read at the tap and passed by value, so the coroutine need not ask the window later.
        const double width = window()->width();
        startGuardedPress(
            panel, [this, chatId, width] { return openProjectChat(QPointer(this), chatId, width); }, {},
            QStringLiteral("Project chat"));
    });
    panel->onNewProject = [this]() { return openNewProjectSheet(QPointer(this), m_model); };
    // A slot cannot wait for a coroutine, so the send runs detached and the screen stays usable.
    connect(m_promptBar, &PromptBar::sendRequested, this, [this] { launchDetached(send(), QStringLiteral("send:")); });
    connect(m_promptBar, &PromptBar::attachRequested, this, [this] {
        startGuardedPress(
            m_promptBar->attachButton(), [this] { return attachFiles(); }, {}, QStringLiteral("Attach files"));
    });
    connect(m_promptBar, &PromptBar::removeRequested, this, [this](const TsUploadedFile &file) {
        m_model->removeFromUploadedFilePath(file);
        m_model->updatePage();
    });

    // Changes made to the app state elsewhere reach the screen through this connection; the
    // model's own changes come through setOnUpdate().
    connect(&TsAppState::instance(), &TsAppState::changed, this, &MultiPromptWorkspace::scheduleRefresh);
    // Needs every widget from above, because it also runs refresh() directly.
    applyLook();
}

MultiPromptWorkspace::~MultiPromptWorkspace()
{
    // A send or load still running may call updatePage() on the shared model after this; without
    // the reset it would call into a deleted page.
    m_model->setOnUpdate({});
}

// Returns the header without a parent; the constructor's layout adopts it. The buttons and labels
// stay without text until applyLook().
QWidget *MultiPromptWorkspace::buildHeader()
{
    auto *header = new QWidget;
    m_title = new TsLabel(header);
    m_title->setObjectName(QStringLiteral("workspaceTitle"));
    m_subtitle = new TsLabel(header);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);

    auto language = [this](const QString &code) -> AsyncPressHandler {
        return [this, code]() -> QCoro::Task<> {
            setAppLanguage(this, code);
            co_return;
        };
    };
    TsButtonOptions options;
    options.height = 30;
    options.width = 90;
    options.borderRadius = 8;
    m_english = new TsButton(QString(), language(QStringLiteral("en")), options, header);
    m_english->setObjectName(QStringLiteral("languageEnglish"));
    m_arabic = new TsButton(QString(), language(QStringLiteral("ar")), options, header);
    m_arabic->setObjectName(QStringLiteral("languageArabic"));

    m_newSession = new NewSession;
    auto *pill = new TapArea(m_newSession, header);
    pill->setObjectName(QStringLiteral("newSession"));
    connect(pill, &TapArea::clicked, this, &MultiPromptWorkspace::newSession);

    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addLayout(titles);
    row->addStretch(1);
    row->addWidget(m_english);
    row->addWidget(m_arabic);
    row->addWidget(pill);
    return header;
}

QWidget *MultiPromptWorkspace::buildTilesRow()
{
    auto *row = new QWidget;
    auto *switchColumn = new QVBoxLayout;
    m_veilguard = new ToggleSwitch(row);
    m_veilguard->setObjectName(QStringLiteral("veilguardSwitch"));
    // Set before the signal is connected, so that showing the stored value does not write it back
    // to the app state.
    m_veilguard->setChecked(m_model->switchValue);
    m_veilguardLabel = new TsLabel(row);
    switchColumn->addStretch();
    switchColumn->addWidget(m_veilguard, 0, Qt::AlignHCenter);
    switchColumn->addWidget(m_veilguardLabel, 0, Qt::AlignHCenter);
    switchColumn->addStretch();
    connect(m_veilguard, &QCheckBox::toggled, this, [this](bool on) {
        m_model->switchValue = on;
        TsAppState::instance().setIsPrivacyModeEnabled(on);
        m_model->updatePage();
    });

    auto *flow = new TileFlow(row);
    flow->setObjectName(QStringLiteral("tileArea"));
    m_tileArea = flow;
    const QList<PromptEngine::PlatformSlot> &platforms = PromptEngine::platformSlots();
    for (int i = 0; i < platforms.size(); ++i) {
        // The tile's index is its slot's position in platformSlots(), and m_tiles keeps the same
        // order.
        auto *tile = new AIPlatformBox(i, platforms.at(i).tileName, TsAppState::instance().aiModelList, flow);
        flow->addTile(tile);
        m_tiles.append(tile);
    }
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(switchColumn);
    layout->addWidget(flow, 1);
    return row;
}

void MultiPromptWorkspace::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_firstFrameLoadStarted)
        return;
    // A widget gets a show event each time it reappears; the flag, set before the timer fires,
    // keeps the load to one run per page.
    m_firstFrameLoadStarted = true;
    // The zero timer lets the show event finish first. With `this` as its context, it does not
    // fire if the page is deleted before.
    QTimer::singleShot(0, this, [this] {
        QPointer<MultiPromptWorkspace> page(this);
        // The lambda captures nothing on purpose: its parameters are copied into the coroutine's
        // frame, whereas captures would vanish with the lambda object while the load is still
        // waiting.
        auto run = [](QPointer<MultiPromptWorkspace> page,
                      std::shared_ptr<MultiPromptWorkspaceModel> model) -> QCoro::Task<> {
            try {
                co_await firstFrameLoad(page, model);
            } catch (const std::exception &error) {
                // Caught here so that the end of the load is still announced below, after a
                // failure as after a success.
                qCWarning(lcUi).noquote() << "workspace load:" << error.what();
            }
            if (page) {
                page->m_firstFrameLoadDone = true;
                emit page->firstFrameLoadEnded();
            }
        };
        launchDetached(run(page, m_model), QStringLiteral("workspace load:"));
    });
}

// A press that no child has taken removes the keyboard focus, for example from the prompt field.
void MultiPromptWorkspace::mousePressEvent(QMouseEvent *event)
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

void MultiPromptWorkspace::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        scheduleRefresh();
}

// Not a coroutine itself: it hands on the task of sendPrompt(), which shares ownership of the
// model and can therefore finish after the page is closed.
QCoro::Task<> MultiPromptWorkspace::send()
{
    return sendPrompt(m_model, QPointer<QWidget>(this));
}

QCoro::Task<> MultiPromptWorkspace::attachFiles()
{
    QPointer<MultiPromptWorkspace> page(this);
    std::shared_ptr<MultiPromptWorkspaceModel> model = m_model;
    const QString uid = currentUserUid();
    const std::optional<QList<SelectedFile>> picked = co_await selectFiles(uid);
    // Ends quietly when nothing was picked or the page closed during the selection.
    if (!picked || picked->isEmpty() || !page)
        co_return;
    showUploadMessage(page, QStringLiteral("Uploading file..."), true);
    QList<TsUploadedFile> files;
    for (const SelectedFile &file : *picked) {
        if (file.refused)
            continue;
        // Takes the part after the last slash: "a/b/17.png" gives "17.png".
        const QString name = file.storagePath.section(QLatin1Char('/'), -1);
        files.append(TsUploadedFile::fromBytes(name, file.bytes, file.originalFilename));
    }
    model->uploadedLocalFiles = files;
    // One refused file is enough for the failure message, yet the others are still attached: with
    // three picked and one refused, 2 < 3 reports the failure and two files are added below.
    showUploadMessage(
        page, files.size() < picked->size() ? QStringLiteral("Failed to upload file") : QStringLiteral("Success!"));
    // Adds to the attachments already there, in the same way as the drop zone does.
    model->uploadedFilePath = combineUploadedFiles(model->uploadedFilePath, model->uploadedLocalFiles);
    model->updatePage();
}

void MultiPromptWorkspace::newSession()
{
    clearWorkspaceSession();
    m_model->updatePage();
}

// Merges a burst of changes into one refresh: calls made before the event loop gets to the timer
// find the flag set and return.
void MultiPromptWorkspace::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refresh(), so a change made during it queues another pass instead of
        // being lost.
        m_refreshQueued = false;
        refresh();
    });
}

void MultiPromptWorkspace::refresh()
{
    const TsAppState &state = TsAppState::instance();
    m_sidebar->setExpanded(m_model->sidebarExpanded, state.userMemoryEnabled);
    m_sidebar->projectsPanel()->setProjects(m_model->workspaceProjects, state.currentProjectId);
    m_strip->setPanes(state.sessionPanes);
    // When the two differ, setChecked() emits toggled, whose handler stores the value and queues
    // one more refresh. That pass finds them equal, so it ends there.
    if (m_veilguard->isChecked() != m_model->switchValue)
        m_veilguard->setChecked(m_model->switchValue);
    for (AIPlatformBox *tile : m_tiles) {
        tile->setCatalogue(state.aiModelList);
        tile->update();
    }
    m_promptBar->setAttachments(m_model->uploadedFilePath);
}

void MultiPromptWorkspace::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme.primaryBackground());
    colours.setColor(QPalette::WindowText, theme.primaryText());
    setPalette(colours);
    m_title->setText(texts.getText(QStringLiteral("hznt0l3c")));
    TsTextStyle title = theme.headlineSmall();
    title.font.setBold(true);
    title.applyTo(m_title);
    m_subtitle->setText(texts.getText(QStringLiteral("tjwzo5op")));
    theme.bodySmall().applyTo(m_subtitle);
    m_veilguardLabel->setText(texts.getText(QStringLiteral("mq7lkbjl")));
    m_veilguard->setAccessibleName(m_veilguardLabel->text());
    m_veilguard->setColors(theme.success(), theme.alternate(), Qt::white);
    theme.labelSmall().applyTo(m_veilguardLabel);
    m_newSession->setText(texts.getText(QStringLiteral("2kcp8gac")));

    const bool arabic = texts.languageCode() == QLatin1String("ar");
    for (TsButton *button : {m_english, m_arabic}) {
        // True for the button of the language in use. In English `arabic` is false: the English
        // button gives false == false and is marked, the Arabic one true == false and is not.
        const bool marked = (button == m_arabic) == arabic;
        // Starts from the button's own options to keep the size and radius set in buildHeader().
        // The text style is replaced as a whole, which also clears the marked colour after a
        // language change.
        TsButtonOptions options = button->options();
        options.textStyle = theme.titleSmall();
        if (marked)
            options.textStyle.color = TesselTheme::onChosenLanguage();
        options.color = marked ? TesselTheme::chosenLanguage() : theme.secondaryBackground();
        button->setOptions(options);
        button->setText(texts.getText(button == m_english ? QStringLiteral("bn8ijwle") : QStringLiteral("t3po47i9")));
        button->setAccessibleName(button->text());
    }
    // Called directly, not queued, so the widgets already hold their data when applyLook()
    // returns.
    refresh();
}
