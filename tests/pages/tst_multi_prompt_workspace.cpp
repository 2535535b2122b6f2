/*
 * Drives a MultiPromptWorkspace page with clicks, key strokes, drops and switches of theme and
 * language, then checks the widgets, the page's model and TsAppState, which the whole process
 * shares. Tests usually set that state before show() and then act on the page. init() builds a new
 * session, appearance and page for every test run and cleanup() takes them down in reverse. Work
 * behind a click may end only after further turns of the event loop, so later checks go through
 * settle(), the QTRY macros, signal spies or awaitTask(). The helpers in front supply a failing
 * preferences store, catalogue entries, synthetic drops and sample panes.
 */
#include "app_state.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_database.h"
#include "backend/sqlite/sqlite_manager.h"
#include "components/ai_platform_box/ai_platform_box.h"
#include "components/ai_platform_box/model_selector_popover.h"
#include "components/theme_toggle/theme_toggle.h"
#include "custom_code/actions/prompt_engine/model_catalogue.h"
#include "custom_code/widgets/answer_view.h"
#include "custom_code/widgets/prompt_window.h"
#include "custom_code/widgets/prompt_workspace_strip.h"
#include "field_direction_checks.h"
#include "file_picker.h"
#include "log_capture.h"
#include "log_categories.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_model.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_widget.h"
#include "pages/multi_prompt_workspace/new_project_sheet.h"
#include "pages/multi_prompt_workspace/projects_panel.h"
#include "pages/multi_prompt_workspace/prompt_bar.h"
#include "pages/multi_prompt_workspace/prompt_drop_zone.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "screenshot_rows.h"
#include "tessel/file_dialog_picker.h"
#include "tessel/internationalization.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_appearance.h"
#include "tessel/ts_button.h"
#include "workspace_session.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <stdexcept>
#include <sys/stat.h>

namespace {

// A store whose every write throws, as one whose disk has gone might; it reads nothing.
class ThrowingPreferences final : public PreferencesStore
{
public:
    // Reads report every key as absent instead of throwing, so only a write can bring out the
    // failure.
    bool contains(const QString &) const override { return false; }
    std::optional<bool> getBool(const QString &) const override { return std::nullopt; }
    std::optional<qint64> getInt(const QString &) const override { return std::nullopt; }
    std::optional<double> getDouble(const QString &) const override { return std::nullopt; }
    std::optional<QString> getString(const QString &) const override { return std::nullopt; }
    std::optional<QStringList> getStringList(const QString &) const override { return std::nullopt; }
    bool setBool(const QString &, bool) override { return refuse(); }
    bool setInt(const QString &, qint64) override { return refuse(); }
    bool setDouble(const QString &, double) override { return refuse(); }
    bool setString(const QString &, const QString &) override { return refuse(); }
    bool setStringList(const QString &, const QStringList &) override { return refuse(); }
    bool remove(const QString &) override { return refuse(); }

private:
    // Declared bool so that each write above can simply return it, though it never returns. The
    // message is matched word for word in the log check of aPickRunsOnceAndItsFailureIsTold(), so
    // the two must change together.
    [[noreturn]] static bool refuse() { throw std::runtime_error("the preferences file is gone"); }
};

// The name is what follows the last slash of the id: "qwen/qwen3-coder" gives "qwen3-coder". An id
// without a slash becomes its own name.
QJsonObject catalogueEntry(const QString &id)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), id.section(QLatin1Char('/'), -1)}};
}

// Sends the drag events straight to the target, so no real drag is needed. The enter event goes
// first because a widget accepts or refuses a drag there, before the drop. Both sends are
// synchronous, which is why the mime data can live on the stack. The position is the centre of the
// target in its own coordinates.
void dropOn(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Answered panes of every kind, for the pictures: a table, Arabic, an image, audio.
QList<QJsonObject> shotPanes(const QString &folder)
{
    // A real PNG is written, so the image pane has a file it can load.
    QImage picture(640, 400, QImage::Format_RGB32);
    picture.fill(QColor(0x47, 0x91, 0xEC));
    const QString imagePath = folder + QStringLiteral("/sunset.png");
    picture.save(imagePath);
    const QString audioPath = folder + QStringLiteral("/reply.mp3");
    QFile audio(audioPath);
    audio.open(QIODevice::WriteOnly);
    // The file holds these three bytes and no sound; it gives the audio pane a path that exists.
    audio.write("ID3");
    audio.close();
    // Stands between the question in bold and the answer. The blank lines on both sides make it a
    // Markdown paragraph of its own.
    const QString stamp = QStringLiteral("\n\nModel - 10:15 - 16-12-2026\n\n");
    // The three arrays run in parallel: index 0 is the exchange passed in, with its media path and
    // type, and index 1 is an older text exchange with no media. An entry added to one array needs
    // its partner in the other two.
    const auto pane = [](const QString &model, const QString &name, const QString &type, const QString &exchange,
                         const QString &mediaPath) {
        return QJsonObject{
            {QStringLiteral("model"), model},
            {QStringLiteral("name"), name},
            {QStringLiteral("status"), QStringLiteral("done")},
            {QStringLiteral("responseType"), type},
            {QStringLiteral("exchanges"), QJsonArray{exchange, QStringLiteral("**Earlier**\n\nolder answer")}},
            {QStringLiteral("exchangeMedia"), QJsonArray{mediaPath, QString()}},
            {QStringLiteral("exchangeTypes"), QJsonArray{type, QStringLiteral("text")}}};
    };
    QJsonObject table = pane(
        QStringLiteral("anthropic/claude"), QStringLiteral("Claude Sonnet"), QStringLiteral("text"),
        QStringLiteral("**Compare the plans**") + stamp
            + QStringLiteral("Here they are:\n\n| Plan | Seats | Price |\n|---|---:|---:|\n"
                             "| Team | 5 | 49 |\n| Business | 20 | 179 |\n\nA [link](https://example.org)."),
        QString());
    // Only the table pane carries a document, so the pictures show a pane with one beside panes
    // without.
    table.insert(QStringLiteral("docPath"), folder + QStringLiteral("/plans.csv"));
    table.insert(QStringLiteral("docName"), QStringLiteral("plans.csv"));
    const QJsonObject arabic = pane(
        QStringLiteral("qwen/qwen-max"), QStringLiteral("Qwen Max"), QStringLiteral("text"),
        QStringLiteral("**قارن الخطط**") + stamp
            + QStringLiteral("هذه هي الخطط:\n\n| الخطة | المقاعد |\n|---|---|\n| فريق | 5 |\n| أعمال | 20 |"),
        QString());
    const QJsonObject image = pane(
        QStringLiteral("google/gemini"), QStringLiteral("Gemini Image"), QStringLiteral("image"),
        QStringLiteral("**Draw a sunset**") + stamp + QStringLiteral("Here is your picture."), imagePath);
    const QJsonObject sound = pane(
        QStringLiteral("openai/gpt-audio"), QStringLiteral("GPT Audio"), QStringLiteral("audio"),
        QStringLiteral("**Read it aloud**") + stamp + QStringLiteral("Here is the audio."), audioPath);
    // The sound pane has to stay last: screenshots() scrolls to the far end of the strip to get it
    // into the second picture.
    return {table, arabic, image, sound};
}

} // namespace

// Qt Test calls each private slot as a test, and a slot whose name ends in _data supplies the rows
// for its namesake. init() and cleanup() run around each row, so no row inherits the page of the
// one before.
class TestMultiPromptWorkspace : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkspaceSession> m_session;
    // Declared between the session and the page, the order in which init() builds them, so that
    // even the implicit destruction of the members would run from the page back to the session.
    std::unique_ptr<TsAppearance> m_appearance;
    std::unique_ptr<MultiPromptWorkspace> m_page;

    // Gives queued calls and posted events two rounds of the event loop. qWait() also carries out
    // deferred deletions, which a plain processEvents() called from here leaves pending. It does
    // not wait for timers or animations that take time; checks on those need QTRY macros or a
    // longer wait.
    void settle()
    {
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }

private slots:
    // The page comes last, so the session and the appearance are in place when its constructor
    // runs. It is left hidden, because the tests first set the state the page should open with.
    void init()
    {
        m_session = std::make_unique<WorkspaceSession>();
        m_appearance = std::make_unique<TsAppearance>();
        m_page = std::make_unique<MultiPromptWorkspace>();
        m_page->resize(1280, 800);
    }
    void cleanup()
    {
        // The page goes first, while the appearance and the session still exist, so its destructor
        // cannot run with either of them gone.
        m_page.reset();
        m_appearance.reset();
        m_session.reset();
    }

    // The model list request fails here, and the load must still come to its end. The chosen
    // models stay as they were, the list stays empty and the getZdrModels request is not made, yet
    // the projects are loaded all the same.
    void aFailingCatalogueLeavesTheSlotsAndSkipsTheRest()
    {
        const QStringList before = TsAppState::instance().selectedModels;
        // The spy is connected before show(), so the signal cannot be emitted unseen. The wait
        // gives up after ten seconds.
        QSignalSpy ended(m_page.get(), &MultiPromptWorkspace::firstFrameLoadEnded);
        m_page->show();
        QVERIFY(ended.wait(10000));
        QVERIFY(m_page->model().modelsApiResult.has_value());
        QVERIFY(!m_page->model().modelsApiResult->succeeded());
        QVERIFY(TsAppState::instance().aiModelList.isEmpty());
        QCOMPARE(TsAppState::instance().selectedModels, before);
        QVERIFY(m_session->cloud().server().requestsTo("getZdrModels").isEmpty());
        QVERIFY(m_page->model().initialProjects.has_value());
    }

    void sidebarShowsProjectsOnlyWideWithMemory_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("memory");
        QTest::newRow("narrow, memory on") << false << true;
        QTest::newRow("wide, memory off") << true << false;
        QTest::newRow("wide, memory on") << true << true;
    }
    // "Wide" means the sidebar, not the window: the menu button widens it from 52 to 240 pixels,
    // and without the click it stays at 52. The projects panel exists in every row, so the test
    // looks at its visibility and not at whether it is found.
    void sidebarShowsProjectsOnlyWideWithMemory()
    {
        QFETCH(bool, wide);
        QFETCH(bool, memory);
        TsAppState::instance().userMemoryEnabled = memory;
        m_page->show();
        if (wide)
            QTest::mouseClick(m_page->findChild<QAbstractButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
        settle();
        auto *sidebar = m_page->findChild<QWidget *>(QStringLiteral("workspaceSidebar"));
        // Polled, as the sidebar need not have reached its final width when settle() returns.
        QTRY_COMPARE(sidebar->width(), wide ? 240 : 52);
        QCOMPARE(m_page->findChild<ProjectsPanel *>()->isVisible(), wide && memory);
    }

    void withoutPanesTheTilesAndPromptBarStayAtTheBottom()
    {
        m_page->resize(1280, 1000);
        m_page->show();
        settle();
        QCOMPARE(m_page->strip()->paneCount(), 0);
        // The strip's empty area takes the height; nothing floats in the middle.
        QWidget *tiles = m_page->findChild<QWidget *>(QStringLiteral("tileArea"));
        // The tiles and the prompt bar may sit in different parents, so both edges are mapped to
        // the page before they are compared. The gap between them must stay under 40 pixels, and
        // on a page 1000 high the bar's lower edge must be at 990 or below.
        const int tilesBottom = tiles->mapTo(m_page.get(), QPoint(0, tiles->height())).y();
        const int barTop = m_page->promptBar()->mapTo(m_page.get(), QPoint(0, 0)).y();
        QVERIFY2(barTop - tilesBottom < 40, qPrintable(QStringLiteral("%1 %2").arg(tilesBottom).arg(barTop)));
        QVERIFY(m_page->promptBar()->mapTo(m_page.get(), QPoint(0, m_page->promptBar()->height())).y() >= 990);
    }

    void theAppIconIsOurBundledDrawing()
    {
        // An image that fails to load has size 0 by 0, so the size check also proves that the
        // resource was found. The button then shows the icon at 32 by 32.
        const QImage icon(QStringLiteral(":/assets/images/orvane_icon_1024.png"));
        QCOMPARE(icon.size(), QSize(1024, 1024));
        auto *button = m_page->findChild<QAbstractButton *>(QStringLiteral("appIcon"));
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->iconSize(), QSize(32, 32));
    }

    void newProjectSheetSavesAndThePanelListsIt()
    {
        TsAppState::instance().userMemoryEnabled = true;
        m_page->show();
        // The panel with the add button shows only in a wide sidebar with memory on, so both are
        // arranged before the button is clicked.
        QTest::mouseClick(m_page->findChild<QAbstractButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
        settle();
        QTest::mouseClick(m_page->findChild<QAbstractButton *>(QStringLiteral("addProject")), Qt::LeftButton);
        // The sheet is deleted once it has saved. The QPointer turns null at that moment, which is
        // how the test sees it close.
        QPointer<NewProjectSheet> sheet;
        QTRY_VERIFY((sheet = m_page->window()->findChild<NewProjectSheet *>()));
        QTest::keyClicks(sheet->findChild<QLineEdit *>(), QStringLiteral("Launch plan"));
        const QWidget *save = sheet->findChild<QWidget *>(QStringLiteral("saveProject"));
        // The click is sent to the sheet at the place where the save widget lies, not to that
        // widget. geometry() is relative to the widget's parent, so the point is right as long as
        // that parent is the sheet.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, save->geometry().center());
        QTRY_VERIFY(!sheet);
        QTRY_COMPARE(m_page->model().workspaceProjects.size(), 1);
        QCOMPARE(m_page->model().workspaceProjects.first().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Launch plan"));
        QVERIFY(m_page->model().sheetProjects.has_value());
        QTRY_VERIFY(m_page->findChild<QAbstractButton *>(QStringLiteral("projectName")));
    }

    void aChatOpenedFromTheProjectsPanelFillsThePanes()
    {
        SqliteDatabase &db = SQLiteManager::database();
        db.execute(QStringLiteral("INSERT INTO projects (id, name) VALUES (3, 'Launch plan');"));
        db.execute(QStringLiteral("INSERT INTO chats (id, title, project_id) VALUES (9, 'Pricing', 3);"));
        db.execute(QStringLiteral("INSERT INTO prompts (chat_id, prompt_text) VALUES (9, 'Price it');"));
        // The response is tied to its prompt through lastInsertRowId(), so this has to follow the
        // prompt's insert directly; another insert in between would link the answer to the wrong
        // row.
        db.execute(
            QStringLiteral("INSERT INTO ai_responses (prompt_id, chat_id, model_name, response_text, response_type, "
                           "privacy_status, status) VALUES (?, 9, 'openai/gpt-4o', 'Ten a seat', 'text', 'safe', "
                           "'success');"),
            {db.lastInsertRowId()});
        TsAppState &state = TsAppState::instance();
        state.userMemoryEnabled = true;
        // Set before show(), so that the page loads with project 3 current and its panel can list
        // chat 9.
        state.currentProjectId = 3;
        QSignalSpy ended(m_page.get(), &MultiPromptWorkspace::firstFrameLoadEnded);
        m_page->show();
        QVERIFY(ended.wait(10000));
        QTest::mouseClick(m_page->findChild<QAbstractButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
        QAbstractButton *chat = nullptr;
        QTRY_VERIFY((chat = m_page->findChild<QAbstractButton *>(QStringLiteral("projectChat"))));
        QCOMPARE(chat->accessibleName(), QStringLiteral("Pricing"));
        chat->click();
        QTRY_COMPARE(state.currentChatId, qint64(9));
        QTRY_COMPARE(m_page->strip()->paneCount(), 1);
        // The stored answer has to come through into the pane's first exchange. The pane count
        // alone would also be met by a pane without text.
        QVERIFY(state.sessionPanes.first()
                    .value(QStringLiteral("exchanges"))
                    .toArray()
                    .first()
                    .toString()
                    .contains(QStringLiteral("Ten a seat")));
    }

    void languageButtonsMarkTheLanguageInUse()
    {
        m_page->show(); // a page out of sight takes its new look when shown
        setAppLanguage(m_page.get(), QStringLiteral("ar"));
        settle();
        auto *arabic = m_page->findChild<TsButton *>(QStringLiteral("languageArabic"));
        auto *english = m_page->findChild<TsButton *>(QStringLiteral("languageEnglish"));
        // The language in use is marked by this fixed colour, while the other button takes the
        // theme's secondary background. The switch back to English below shows that the mark moves
        // and is not merely set once.
        QCOMPARE(arabic->options().color, QColor::fromRgba(0xFF83CAEB));
        QCOMPARE(english->options().color, TesselTheme::of(m_page.get()).secondaryBackground());
        QCOMPARE(arabic->text(), QStringLiteral("عربي"));
        QVERIFY(m_page->isRightToLeft());
        setAppLanguage(m_page.get(), QStringLiteral("en"));
        settle();
        QCOMPARE(english->options().color, QColor::fromRgba(0xFF83CAEB));
    }

    void newSessionEmptiesTheStrip()
    {
        TsAppState &state = TsAppState::instance();
        // A pane with nothing but a model is enough for the strip to show it.
        state.sessionPanes = {QJsonObject{{QStringLiteral("model"), QStringLiteral("openai/gpt-4o")}}};
        state.currentChatId = 42;
        state.currentProjectId = 7;
        m_page->show();
        settle();
        QCOMPARE(m_page->strip()->paneCount(), 1);
        QTest::mouseClick(m_page->findChild<QAbstractButton *>(QStringLiteral("newSession")), Qt::LeftButton);
        settle();
        QVERIFY(state.sessionPanes.isEmpty());
        // A new session drops the chat, here from 42 to 0, but stays in project 7, so the next
        // chat still belongs to the project the user is in.
        QCOMPARE(state.currentChatId, 0);
        QCOMPARE(state.currentProjectId, 7);
        QTRY_COMPARE(m_page->strip()->paneCount(), 0);
    }

    // Panes whose answers did not change, the tiles and the header's pill follow a switch
    // of theme and language without a new answer.
    void switchesReachPanesTilesAndThePill()
    {
        // Language and theme are fixed first, so the comparisons below do not depend on what the
        // machine prefers.
        m_appearance->setLocale(QStringLiteral("en"));
        m_appearance->setThemeMode(ThemeMode::Dark);
        TsAppState::instance().sessionPanes = {
            QJsonObject{{QStringLiteral("model"), QStringLiteral("openai/gpt-4o")},
                        {QStringLiteral("status"), QStringLiteral("done")},
                        {QStringLiteral("exchanges"), QJsonArray{QStringLiteral("An answer")}}}};
        m_page->show();
        settle();
        // The checks after each switch read this same pane, so they hold only if it is restyled in
        // place and not replaced by a new one.
        QPointer<PromptWindow> pane = m_page->strip()->paneAt(0);
        QVERIFY(pane);
        QWidget *pill = m_page->findChild<QWidget *>(QStringLiteral("newSession"));
        const QString englishCopy = pane->copyButton()->text();
        const QColor darkPane = pane->palette().color(QPalette::Window);

        m_appearance->setThemeMode(ThemeMode::Light);
        settle();
        QVERIFY(pane->palette().color(QPalette::Window) != darkPane);
        QCOMPARE(pane->palette().color(QPalette::Window), TesselTheme::of(pane).secondaryBackground());
        QCOMPARE(pane->copyButton()->options().color, TesselTheme::of(pane).secondaryBackground());
        QTRY_VERIFY(pane->answerView()->document()->findBlock(0).text().contains(QStringLiteral("An answer")));
        QCOMPARE(pane->answerView()->palette().color(QPalette::Text),
                 TesselTheme::light().primaryText()); // the answer's text

        // The row of tiles is mirrored in Arabic, so the first tile moves from the left of the
        // last one to its right. Comparing the two positions shows the direction without fixed
        // coordinates.
        const auto firstTileIsLeftOfLast = [this] {
            return m_page->tiles().first()->geometry().x() < m_page->tiles().last()->geometry().x();
        };
        QVERIFY(firstTileIsLeftOfLast());
        m_appearance->setLocale(QStringLiteral("ar"));
        settle();
        QVERIFY(!firstTileIsLeftOfLast());
        QVERIFY(pane->copyButton()->text() != englishCopy);
        // The Arabic and English labels differ in width. Back in English the pill must leave the
        // Arabic width and end at its size hint; a pill that kept its old width would cut the
        // label or leave a gap.
        const int arabicWidth = pill->width();
        m_appearance->setLocale(QStringLiteral("en"));
        settle();
        QCOMPARE(pane->copyButton()->text(), englishCopy);
        QTRY_VERIFY(pill->width() != arabicWidth);
        QTRY_COMPARE(pill->width(), pill->sizeHint().width());
    }

    void veilguardPersistsAtOnce()
    {
        auto *veilguard = m_page->findChild<QAbstractButton *>(QStringLiteral("veilguardSwitch"));
        QVERIFY(!veilguard->isChecked());
        veilguard->click();
        QVERIFY(TsAppState::instance().isPrivacyModeEnabled());
        // Read back from the store straight after the click, with no turn of the event loop
        // between, so a write put off until later would fail here.
        QCOMPARE(PlatformServices::preferences().getBool(QStringLiteral("ts_isPrivacyModeEnabled")),
                 std::optional<bool>(true));
        // Built while the first page still exists and never shown, so the switch has to take its
        // position from the saved setting during construction.
        MultiPromptWorkspace second;
        QVERIFY(second.findChild<QAbstractButton *>(QStringLiteral("veilguardSwitch"))->isChecked());
    }

    void themeToggleFlipsTheMode()
    {
        // Flips twice and compares with the mode found at the start, so the test holds whether the
        // page opens light or dark.
        auto *toggle = m_page->findChild<ThemeToggle *>();
        const bool dark = TesselTheme::of(m_page.get()).isDark();
        toggle->click();
        QCOMPARE(TesselTheme::of(m_page.get()).isDark(), !dark);
        toggle->click();
        QCOMPARE(TesselTheme::of(m_page.get()).isDark(), dark);
    }

    void tilesSwitchAndThePickerChoosesOnlyItsSlot()
    {
        TsAppState &state = TsAppState::instance();
        state.aiModelList = {catalogueEntry(QStringLiteral("qwen/qwen-max")),
                             catalogueEntry(QStringLiteral("qwen/qwen3-coder")),
                             catalogueEntry(QStringLiteral("openai/gpt-4o"))};
        m_page->model().updatePage();
        m_page->show();
        settle();
        // Tiles and model slots share their index: tile 7 is Qwen and selectedModels.at(7) is its
        // model. The name check stops the test early if the order of the tiles changes.
        AIPlatformBox *qwen = m_page->tiles().at(7);
        QCOMPARE(qwen->platformName(), QStringLiteral("Qwen"));
        // This point lies off the badge, so a click there switches the platform on and the next
        // one switches it off again. A click on the badge opens the picker instead.
        QTest::mouseClick(qwen, Qt::LeftButton, {}, QPoint(20, 40));
        QVERIFY(state.selectedPlatforms.contains(QStringLiteral("Qwen")));
        QTest::mouseClick(qwen, Qt::LeftButton, {}, QPoint(20, 40));
        QVERIFY(!state.selectedPlatforms.contains(QStringLiteral("Qwen")));

        const QStringList before = state.selectedModels;
        QTest::mouseClick(qwen, Qt::LeftButton, {}, qwen->badgeRect().center());
        QVERIFY(!state.selectedPlatforms.contains(QStringLiteral("Qwen"))); // the badge switches nothing
        QPointer<ModelSelectorPopover> picker = qwen->findChild<ModelSelectorPopover *>();
        QVERIFY(picker);
        QVERIFY(picker->isVisible());
        // The catalogue set above has three entries, but the picker of the Qwen tile offers just
        // the two whose id begins with "qwen/".
        QCOMPARE(picker->shownIds().size(), 2);
        // pick() takes a row of the shown list, not of the whole catalogue, so the row is looked
        // up in shownIds().
        const int row = int(picker->shownIds().indexOf(QStringLiteral("qwen/qwen3-coder")));
        picker->pick(row);
        // A closed picker may be hidden or already deleted; the QPointer lets either count.
        QTRY_VERIFY(!picker || !picker->isVisible());
        QCOMPARE(state.selectedModels.at(7), QStringLiteral("qwen/qwen3-coder"));
        for (int i = 0; i < before.size(); ++i) {
            if (i != 7)
                QCOMPARE(state.selectedModels.at(i), before.at(i));
        }
        // Remembered for the next start while the catalogue still lists it.
        state.selectedModels = TsAppState::defaultSelectedModels();
        // With the slots back at their defaults, as at a new start, the choice can return only
        // from what the pick stored. The task is awaited, since the slots are settled only when it
        // is done.
        awaitTask(PromptEngine::buildDynamicSelectedModels());
        QCOMPARE(state.selectedModels.at(7), QStringLiteral("qwen/qwen3-coder"));
    }

    // A second pick while the first runs (here one made from the first's own signal)
    // changes nothing; a pick that cannot be remembered holds for this run and is told.
    void aPickRunsOnceAndItsFailureIsTold_data()
    {
        QTest::addColumn<bool>("preferencesFail");
        QTest::newRow("remembered") << false;
        QTest::newRow("the preferences fail") << true;
    }
    void aPickRunsOnceAndItsFailureIsTold()
    {
        QFETCH(bool, preferencesFail);
        TsAppState &state = TsAppState::instance();
        state.aiModelList = {catalogueEntry(QStringLiteral("qwen/qwen-max")),
                             catalogueEntry(QStringLiteral("qwen/qwen3-coder"))};
        m_page->model().updatePage();
        m_appearance->setMainWindow(m_page.get()); // notices show in the main window, as in the app
        m_page->show();
        settle();
        AIPlatformBox *qwen = m_page->tiles().at(7);
        QTest::mouseClick(qwen, Qt::LeftButton, {}, qwen->badgeRect().center());
        QPointer<ModelSelectorPopover> picker = qwen->findChild<ModelSelectorPopover *>();
        QVERIFY(picker);
        const int coder = int(picker->shownIds().indexOf(QStringLiteral("qwen/qwen3-coder")));
        const int max = int(picker->shownIds().indexOf(QStringLiteral("qwen/qwen-max")));
        bool pickedAgain = false;
        // Picks again from inside the first pick's own signal, the earliest moment a second pick
        // can arrive. std::exchange() returns false only the first time, so a signal from the
        // nested pick could not start yet another.
        connect(picker, &ModelSelectorPopover::picked, picker, [&picker, &pickedAgain, max] {
            if (!std::exchange(pickedAgain, true))
                picker->pick(max);
        });
        // Set up before the store is swapped, because a failed check returns from the function at
        // once. The guard then still removes the throwing store, which later tests would otherwise
        // inherit.
        const auto keepPreferences = qScopeGuard(
            [] { PlatformServices::setPreferences(std::make_unique<JsonFilePreferencesStore>(QString())); });
        if (preferencesFail)
            PlatformServices::setPreferences(std::make_unique<ThrowingPreferences>());
        LogCapture log(lcUi());

        picker->pick(coder);
        QTRY_VERIFY(!picker || !picker->isVisible());
        // The same result is wanted in both rows: qwen3-coder from the first pick, not qwen-max
        // from the nested one, and kept even when the store refused it.
        QCOMPARE(state.selectedModels.at(7), QStringLiteral("qwen/qwen3-coder"));
        NoticeBarHost *bar = NoticeBarHost::forContext(m_page.get());
        QTRY_COMPARE(bar->isShowing(), preferencesFail);
        if (preferencesFail)
            QCOMPARE(bar->text(), QStringLiteral("Something went wrong. Please try again."));
        // The text after the colon is what refuse() throws. Two picks were made but only one line
        // is expected, so the second pick must not have reached the store.
        QCOMPARE(log.lines().filter(QStringLiteral("Pick model press failed: the preferences file is gone")).size(),
                 preferencesFail ? 1 : 0);
    }

    // A pick with a file that cannot be read (a pipe) or is too large attaches the others
    // and says that a file failed.
    void aPickWithRefusedFilesAttachesTheRest()
    {
        QTemporaryDir dir;
        QFile notes(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("kept");
        notes.close();
        QFile large(dir.filePath(QStringLiteral("large.bin")));
        // One byte over the limit is the smallest size to be refused. resize() sets the length
        // without the test having to write that much data.
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(kMaxAttachmentBytes + 1));
        large.close();
        // A pipe has a path like any file but is no regular file, and opening it to read would
        // block as long as nobody writes to it.
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        // This picker opens a QFileDialog inside the process, which the test can find and fill in.
        PlatformServices::setFilePicker(std::make_unique<FileDialogPicker>());
        m_page->show();

        // The picker hands out no pointer to its dialog, so the dialog is looked for among the
        // visible top-level widgets. Null means it is not open yet, which keeps the QTRY_VERIFY
        // below polling.
        const auto openDialog = []() -> QFileDialog * {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
                    return dialog;
            }
            return nullptr;
        };
        // The task is held and not awaited here: it waits for the dialog, which this same function
        // has to answer. Awaiting it before accept() would leave nobody to close the dialog.
        QCoro::Task<> attach = m_page->attachFiles();
        QTRY_VERIFY(openDialog());
        QFileDialog *dialog = openDialog();
        dialog->setDirectory(dir.path());
        // Several names go into the dialog's name field as one text, each in double quotes.
        dialog->selectFile(QStringLiteral("\"notes.txt\" \"pipe\" \"large.bin\""));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
        awaitTask(std::move(attach));

        QCOMPARE(m_page->model().uploadedFilePath.size(), 1);
        QCOMPARE(m_page->model().uploadedFilePath.first().data(), QByteArray("kept"));
        QCOMPARE(NoticeBarHost::forContext(m_page.get())->text(), QStringLiteral("Failed to upload file"));
    }

    void droppedItemsBecomeAttachments()
    {
        QTemporaryDir dir;
        // The file is closed when the lambda returns, so its bytes are on disk before any drop
        // refers to it.
        const auto write = [&dir](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return QUrl::fromLocalFile(file.fileName());
        };
        QDir(dir.path()).mkdir(QStringLiteral("folder"));
        const QUrl folder = QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder")));
        // The contents are no picture and no PDF, and the suffixes are in capitals, one after a
        // second dot. The types checked below, image and document, therefore have to come from the
        // last suffix, whatever its case.
        const QUrl photo = write(QStringLiteral("photo.JPG"), QByteArray("not really a picture"));
        const QUrl report = write(QStringLiteral("report.v2.PDF"), QByteArray("pdf words"));
        const QUrl empty = write(QStringLiteral("empty.txt"), QByteArray());
        QFile large(dir.filePath(QStringLiteral("large.mov")));
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(kMaxAttachmentBytes + 1));
        large.close();
        m_page->show();

        dropOn(m_page->findChild<QWidget *>(QStringLiteral("workArea")), {empty});
        // Dropped on the prompt field, which takes drops itself. A file too large is refused
        // and said so; a folder is passed over without a word.
        dropOn(m_page->promptBar()->field()->viewport(),
               {folder, photo, QUrl::fromLocalFile(large.fileName()), report});
        // Of the five items dropped only photo.JPG and report.v2.PDF remain; the empty file, the
        // folder and the file over the limit are left out.
        QTRY_COMPARE(m_page->model().uploadedFilePath.size(), 2);
        QCOMPARE(NoticeBarHost::forContext(m_page.get())->text(), QStringLiteral("Failed to upload file"));
        QCOMPARE(m_page->model().uploadedFilePath.at(0).name, std::optional<QString>(QStringLiteral("photo.JPG")));
        // A text field would by itself insert dropped addresses as text, so it must still be empty
        // once the files are attached.
        QVERIFY(m_page->promptBar()->field()->toPlainText().isEmpty());
        QVERIFY(!m_page->dropZone()->isDragging());
        settle();

        QWidget *strip = m_page->promptBar()->attachmentStrip();
        QVERIFY(strip->isVisible());
        QList<QWidget *> tiles = strip->findChildren<QWidget *>(QStringLiteral("attachmentTile"));
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles.at(0)->property("fileType").toString(), QStringLiteral("image"));
        QCOMPARE(tiles.at(1)->property("fileType").toString(), QStringLiteral("document"));
        // Looks up the buttons again on each pass, since a removal can delete or rebuild the tiles
        // and a list fetched once could hold dead pointers.
        for (int i = 0; i < 2; ++i) {
            strip->findChildren<QAbstractButton *>(QStringLiteral("removeAttachment")).first()->click();
            settle();
        }
        QVERIFY(m_page->model().uploadedFilePath.isEmpty());
        QVERIFY(!strip->isVisible());
    }

    void thePromptFieldGrowsToFiveLinesAndEnterBreaksTheLine()
    {
        m_page->show();
        PromptField *field = m_page->promptBar()->field();
        const int oneLine = field->height();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("one"));
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClicks(field, QStringLiteral("more"));
        }
        // Six presses of Return make seven lines. The field stops growing at the height of five,
        // so the rest has to be reached by scrolling, which the scroll bar's range confirms below.
        QCOMPARE(field->toPlainText().count(QLatin1Char('\n')), 6);
        QCOMPARE(m_page->model().sendStatus, QStringLiteral("idle")); // Enter never sends
        QTRY_COMPARE(field->height(), field->heightForLines(5));
        QVERIFY(field->height() > oneLine);
        QVERIFY(field->verticalScrollBar()->maximum() > 0);
    }

    // Empty, the prompt field takes the interface's direction (its caret at the reading
    // start); each paragraph typed or pasted into it stands in its own text's direction.
    // So in a field made in either language, and after a switch.
    void promptFieldFollowsTheInterfaceAndEachParagraph_data() { addFieldLanguageRows(); }
    void promptFieldFollowsTheInterfaceAndEachParagraph()
    {
        QFETCH(QString, madeIn);
        QFETCH(QString, shownIn);
        m_appearance->setLocale(madeIn);
        // Made after the first setLocale() and kept through the second, so it starts in one
        // language and has to follow into the other. The page's own bar would not do, as init()
        // builds it before the row's language is known.
        PromptBar bar;
        bar.resize(700, 120);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        m_appearance->setLocale(shownIn);
        settle();
        verifyParagraphsTakeTheirOwnDirection(bar.field(), shownIn == QLatin1String("ar"));
    }

    void screenshots_data() { addScreenshotRows(); }
    void screenshots()
    {
        // Without the variable every row is skipped, so an ordinary run writes no pictures.
        const QString folder = qEnvironmentVariable("ORVANE_SHOTS");
        if (folder.isEmpty())
            QSKIP("set ORVANE_SHOTS to a folder to save the workspace's pictures");
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        setAppLanguage(m_page.get(), language);
        setDarkModeSetting(m_page.get(), dark ? ThemeMode::Dark : ThemeMode::Light);
        TsAppState::instance().addToSelectedPlatforms(QStringLiteral("Claude"));
        TsAppState::instance().userMemoryEnabled = true;
        m_page->model().sidebarExpanded = true;
        // These fields are set directly on the model, which alone does not redraw anything;
        // updatePage() below makes the page take them over.
        m_page->model().uploadedFilePath = {
            TsUploadedFile::fromBytes(QStringLiteral("a.pdf"), "x", QStringLiteral("a.pdf"))};
        m_page->model().workspaceProjects = {
            QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Launch plan")}}};
        // Holds the files the panes point to and deletes them when it goes out of scope, so it has
        // to live until both pictures are taken.
        QTemporaryDir media;
        TsAppState::instance().sessionPanes = shotPanes(media.path());
        m_page->model().updatePage();
        m_page->resize(width, 1000);
        m_page->show();
        settle();
        QTest::qWait(1300); // the panes' titles fade in
        QDir().mkpath(folder);
        // Arabic in dark at a width of 1280 gives "workspace-ar-dark-1280.png", and the picture of
        // the strip's other end adds "-end" before the suffix.
        const QString name =
            QStringLiteral("%1/workspace-%2-%3-%4").arg(folder, language, dark ? "dark" : "light").arg(width);
        QVERIFY(m_page->grab().save(name + QStringLiteral(".png")));
        // The strip's other end, where the audio pane is.
        QScrollBar *bar = m_page->strip()->scrollArea()->horizontalScrollBar();
        bar->setValue(bar->maximum()); // the end in either direction
        settle();
        QTest::qWait(1300);
        QVERIFY(m_page->grab().save(name + QStringLiteral("-end.png")));
    }
};

// The test class has Q_OBJECT and is defined in a .cpp file, so its moc code has to be included
// here, after the class; without it the program would not link.
QTEST_MAIN(TestMultiPromptWorkspace)
#include "tst_multi_prompt_workspace.moc"
