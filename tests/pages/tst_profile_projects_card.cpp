/*
 * Drives the projects card of the user profile with simulated clicks and keystrokes, then checks
 * the outcome in the widgets, in the model and in the SQLite tables. A typical test stores rows
 * directly, calls load() to bring them into the model and the card, presses a button in an opened
 * panel and works the sheet or question that appears as an overlay. Saves and reloads finish some
 * time after the click, so a check that depends on them first waits with a QTRY macro. The window
 * and the model belong to a fixture that is rebuilt for each test.
 */
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "components/button3_widget.h"
#include "components/button4_widget.h"
#include "components/facteditsheet_a_bottom/facteditsheet_a_bottom_widget.h"
#include "components/projectnamesheet_a_bottom/projectnamesheet_a_bottom_widget.h"
#include "custom_code/actions/stores/chats_store.h"
#include "custom_code/actions/stores/projects_store.h"
#include "database_test_support.h"
#include "dialog_support.h"
#include "pages/multi_prompt_workspace/new_project_sheet.h"
#include "pages/user_profile/sections/profile_projects_card.h"
#include "pages/user_profile/sections/project_panel.h"
#include "pages/user_profile/user_profile_model.h"
#include "profile_section_fixture.h"
#include "tessel/async_press.h"
#include "tessel/modal_overlay.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/ts_button.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

SqliteDatabase &db()
{
    return SQLiteManager::database();
}

// Writes straight to the tables, so neither the model nor the card knows of the project until the
// next load() or reload. The returned id is what tests use to look at the stored facts later.
qint64 storedProject(const QString &name, const QStringList &facts = {})
{
    db().execute(QStringLiteral("INSERT INTO projects (name) VALUES (?)"), {name});
    // Read before the facts go in: each further insert changes the last row id, and the second
    // fact would then be tied to the first fact's id instead of the project's.
    const qint64 id = db().lastInsertRowId();
    for (const QString &fact : facts)
        db().execute(QStringLiteral("INSERT INTO project_facts (project_id, fact_text) VALUES (?, ?)"), {id, fact});
    return id;
}

// Tells what is stored, where shownFacts() tells what is displayed; tests compare both because a
// reload lies between them. Ordering by id gives the facts in the order they were added, so whole
// lists can be compared.
QStringList factTexts(qint64 projectId)
{
    QStringList texts;
    for (const SqlRow &row : db().query(
             QStringLiteral("SELECT fact_text FROM project_facts WHERE project_id = ? ORDER BY id"), {projectId}))
        texts.append(row.value(QStringLiteral("fact_text")).toString());
    return texts;
}

// Matches the whole text exactly and gives null when the panel has no such button, which press()
// then reports as a failure.
TsButton *panelButton(ProjectPanel *panel, const QString &text)
{
    for (TsButton *button : panel->findChildren<TsButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Takes the first label found in each row as the fact's text, so every row must contain a label
// and the text has to come before any other one.
QStringList shownFacts(ProjectPanel *panel)
{
    QStringList texts;
    for (QWidget *row : panel->factRows())
        texts.append(row->findChild<QLabel *>()->text());
    return texts;
}

// The row must exist, since at() does not accept an index past the end; callers have a fact on
// show before they ask for its icon.
TesselIconButton *factIcon(ProjectPanel *panel, int row, const QString &name)
{
    for (TesselIconButton *icon : panel->factRows().at(row)->findChildren<TesselIconButton *>())
        if (icon->accessibleName() == name)
            return icon;
    return nullptr;
}

// Null both when no overlay is open and when the open one holds another kind of content, so
// waiting on the result waits for the right sheet and not just for some overlay.
template<class Sheet>
Sheet *shownSheet(QWidget *window)
{
    ModalOverlay *overlay = openOverlay(window);
    return overlay ? qobject_cast<Sheet *>(overlay->content()) : nullptr;
}

} // namespace

// QtTest runs each private slot as a test, with init() before it and cleanup() after it; slots
// ending in _data supply the rows for the test of the same name and are not tests themselves.
class TestProfileProjectsCard : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProfileSectionFixture> m_world;
    // The window and the model are owned by m_world, so these pointers are good only from init()
    // until cleanup() resets it.
    QWidget *m_window = nullptr;
    UserProfileModel *m_model = nullptr;
    ProfileProjectsCard *m_card = nullptr;

    // The page's load, as far as the card needs it.
    void load()
    {
        // Sets the field directly, so the card has to be refreshed by hand afterwards. value()
        // counts on the load having succeeded, which makes this a helper for readable tables only.
        m_model->projects = awaitTask(loadProfileProjects()).value();
        m_card->refresh();
    }
    // Gives null for an index past the end, so a panel that is not there can be tested for.
    ProjectPanel *panel(int index) { return m_card->panels().value(index); }
    // Clicks the header only while the panel is closed, so a call for a panel that is already open
    // leaves it open.
    ProjectPanel *openPanel(int index)
    {
        ProjectPanel *shown = panel(index);
        if (shown && !shown->isOpen())
            QTest::mouseClick(shown->header(), Qt::LeftButton);
        return shown;
    }
    // A failed check in here returns from press() alone: the failure is recorded, but the calling
    // test carries on with its next line.
    void press(TsButton *button)
    {
        QVERIFY(button);
        // An earlier press may still be at work. Three presses in a row, as in the first test,
        // must each start after the one before has ended to make three projects.
        QTRY_VERIFY(!button->isLoading());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Waits for the sheet, types into its field (replacing its text) and saves.
    template<class Sheet>
    void saveSheet(const QString &text)
    {
        QTRY_VERIFY(shownSheet<Sheet>(m_window));
        Sheet *sheet = shownSheet<Sheet>(m_window);
        QLineEdit *field = sheet->template findChild<QLineEdit *>();
        // An edit sheet opens with the present text in its field; with all of it selected, the
        // first key typed replaces it.
        field->selectAll();
        QTest::keyClicks(field, text);
        // Typing an empty string sends no key at all, so the selected text would remain. With
        // "Uses Qt" selected, the Delete key is what leaves the field empty.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!openOverlay(m_window));
        QCoreApplication::processEvents(); // the page refresh that follows the reload
    }

private slots:
    // The card has to exist before the model's update callback is made from it, and the callback
    // has to be set before a test acts, or model updates would not reach the card.
    void init()
    {
        m_world = std::make_unique<ProfileSectionFixture>();
        m_window = m_world->window();
        m_model = &m_world->model();
        m_card = new ProfileProjectsCard(m_model, m_window);
        m_model->setOnUpdate(refreshRequest(m_card));
        QVERIFY(m_world->show({m_card}));
    }
    void cleanup() { m_world.reset(); }

    // Equal names are allowed: three presses give three separate projects, all called "Test
    // Project".
    void addTestProjectMakesProjectsThatStartClosed()
    {
        for (int i = 0; i < 3; ++i)
            press(m_card->addTestProjectButton());
        QTRY_COMPARE(m_card->panels().size(), 3);
        QVERIFY(m_model->projectsAfterCreate.has_value());
        for (ProjectPanel *shown : m_card->panels()) {
            QCOMPARE(shown->header()->accessibleName(), QStringLiteral("Test Project"));
            // The count and the word are joined without a space in the label's text, so zero facts
            // read "0facts".
            QCOMPARE(shown->header()->countLabel()->text(), QStringLiteral("0facts"));
            QVERIFY(!shown->isOpen());
        }
        ProjectPanel *first = openPanel(0);
        QVERIFY(first->isOpen());
        QVERIFY(first->factRows().isEmpty());
        for (const char *text : {"Add Facts", "Rename Project", "Clear Facts", "Delete Project"})
            QVERIFY2(panelButton(first, QString::fromLatin1(text))->isVisible(), text);
        // Loads the list afresh, which shows that the three projects were stored and not merely
        // drawn.
        QCOMPARE(awaitTask(loadProfileProjects()).value().size(), 3);
    }

    // Takes one project through add, blank add, emptied edit, real edit and delete. Each step
    // relies on the fact left by the one before, so the order cannot be changed freely.
    void factsThroughTheSheet()
    {
        const qint64 id = storedProject(QStringLiteral("Orvane"));
        load();
        press(panelButton(openPanel(0), QStringLiteral("Add Facts")));
        QTRY_VERIFY(shownSheet<FacteditsheetABottom>(m_window));
        QLineEdit *field = shownSheet<FacteditsheetABottom>(m_window)->factField();
        QCOMPARE(field->text(), QString());
        QCOMPARE(field->placeholderText(), QStringLiteral("Write the fact"));
        // The spaces typed around the text are trimmed on the way: two on each side go in, and
        // "Uses Qt" comes out in the list.
        saveSheet<FacteditsheetABottom>(QStringLiteral("  Uses Qt  "));
        QTRY_COMPARE(shownFacts(panel(0)), QStringList{QStringLiteral("Uses Qt")});
        QVERIFY(panel(0)->isOpen()); // the reload keeps the panel the user opened
        QCOMPARE(panel(0)->header()->countLabel()->text(), QStringLiteral("1facts"));

        press(panelButton(panel(0), QStringLiteral("Add Facts"))); // a blank fact is not stored
        // saveSheet() waits for the overlay to go, so this also shows that a blank fact closes the
        // sheet like a successful save instead of being refused.
        saveSheet<FacteditsheetABottom>(QStringLiteral("   "));
        QCOMPARE(factTexts(id), QStringList{QStringLiteral("Uses Qt")});

        QTest::mouseClick(factIcon(panel(0), 0, QStringLiteral("Edit")), Qt::LeftButton);
        QTRY_VERIFY(shownSheet<FacteditsheetABottom>(m_window));
        QCOMPARE(shownSheet<FacteditsheetABottom>(m_window)->factField()->text(), QStringLiteral("Uses Qt"));
        saveSheet<FacteditsheetABottom>(QString()); // an emptied fact keeps its text
        QCOMPARE(factTexts(id), QStringList{QStringLiteral("Uses Qt")});
        QTest::mouseClick(factIcon(panel(0), 0, QStringLiteral("Edit")), Qt::LeftButton);
        saveSheet<FacteditsheetABottom>(QStringLiteral("Uses Qt 6"));
        QTRY_COMPARE(shownFacts(panel(0)), QStringList{QStringLiteral("Uses Qt 6")});
        QVERIFY(m_model->projectsAfterFactEdit.has_value());

        // Deleting a single fact takes effect on the click, without the question that Clear Facts
        // and Delete Project ask first.
        QTest::mouseClick(factIcon(panel(0), 0, QStringLiteral("Delete")), Qt::LeftButton);
        QTRY_VERIFY(shownFacts(panel(0)).isEmpty());
        QVERIFY(factTexts(id).isEmpty());
    }

    // A sheet closes only once its save succeeded: a refused save is reported and the
    // sheet keeps what was typed, so the user can save it again.
    void refusedSaveKeepsTheSheetOpen()
    {
        const qint64 id = storedProject(QStringLiteral("Orvane"));
        load();
        // The trigger aborts inserts into this one table while reads go on working, so the save
        // fails but nothing else does.
        db().execute(QStringLiteral("CREATE TRIGGER refuse_facts BEFORE INSERT ON project_facts "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        press(panelButton(openPanel(0), QStringLiteral("Add Facts")));
        QTRY_VERIFY(shownSheet<FacteditsheetABottom>(m_window));
        FacteditsheetABottom *sheet = shownSheet<FacteditsheetABottom>(m_window);
        QTest::keyClicks(sheet->factField(), QStringLiteral("Uses Qt"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_world->notice(), QStringLiteral("Couldn't save the change. Please try again."));
        // Compares pointers: it must be the very sheet that was typed into, not a new one opened
        // after the failure.
        QCOMPARE(shownSheet<FacteditsheetABottom>(m_window), sheet);
        QCOMPARE(sheet->factField()->text(), QStringLiteral("Uses Qt"));

        db().execute(QStringLiteral("DROP TRIGGER refuse_facts"));
        // Nothing is typed again before this second save, so the stored fact can only come from
        // the text the sheet kept.
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!openOverlay(m_window));
        QCOMPARE(factTexts(id), QStringList{QStringLiteral("Uses Qt")});
        QTRY_COMPARE(shownFacts(panel(0)), QStringList{QStringLiteral("Uses Qt")});
    }

    // A save that throws, rather than report a refusal, is told in our words, and the
    // sheet stays open with a Save that works again.
    void aSaveThatThrowsIsToldAndTheSheetSavesAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fact") << "fact";
        QTest::newRow("project name") << "project name";
        QTest::newRow("new project") << "new project";
    }
    void aSaveThatThrowsIsToldAndTheSheetSavesAgain()
    {
        QFETCH(QString, kind);
        int saves = 0;
        // The co_return makes this a coroutine, so the exception is held in the task and comes out
        // where the sheet awaits it. The first call throws, the second reports success.
        const auto store = [&saves](QString) -> QCoro::Task<ActionResult> {
            if (++saves == 1)
                throw std::runtime_error("disk I/O error");
            co_return ActionResult::success();
        };
        QWidget *sheet = nullptr;
        QWidget *save = nullptr;
        if (kind == QLatin1String("fact")) {
            auto *facts = new FacteditsheetABottom(QString(), store);
            sheet = facts;
            save = facts->saveButton();
        } else if (kind == QLatin1String("project name")) {
            auto *name = new ProjectnamesheetABottom(QStringLiteral("Orvane"), store);
            sheet = name;
            save = name->saveButton();
        } else {
            auto *project = new NewProjectSheet(store);
            sheet = project;
            save = project->saveButton();
        }
        // The new-project sheet is itself the tap area of its Save.
        const auto pressSave = [&] {
            // geometry() is relative to the parent of Save, so its centre is the right point in
            // the sheet only while Save lies directly in it.
            if (kind == QLatin1String("new project"))
                QTest::mouseClick(sheet, Qt::LeftButton, {}, save->geometry().center());
            else
                QTest::mouseClick(save, Qt::LeftButton);
        };
        // The task becomes ready when the sheet has closed, which is how the test learns that the
        // second save went through.
        const QCoro::Task<int> shown = showBottomSheet(m_window, sheet, 0);
        QTRY_VERIFY(save->isVisible());

        pressSave();
        QTRY_COMPARE(m_world->notice(), QStringLiteral("Something went wrong. Please try again."));
        // The notice can appear while the first press is still finishing, and a second press is
        // meant to be a new one.
        QTRY_VERIFY(!isPressRunning(save));
        QVERIFY(openOverlay(m_window));
        pressSave();
        QTRY_VERIFY(shown.isReady());
        QCOMPARE(saves, 2);
    }

    // A list that cannot be read again is reported and the card keeps what it shows.
    void failedReloadKeepsTheList()
    {
        storedProject(QStringLiteral("Orvane"));
        load();
        // Renamed only after the first load, so the card has a list to keep; from here on, reading
        // projects with their facts fails.
        db().execute(QStringLiteral("ALTER TABLE project_facts RENAME TO facts_gone"));
        press(m_card->addTestProjectButton());
        QTRY_COMPARE(m_world->notice(), QStringLiteral("Couldn't load your projects. Please try again."));
        QCOMPARE(m_card->panels().size(), 1);
    }

    void dismissedSheetSavesNothingButReloads()
    {
        const qint64 id = storedProject(QStringLiteral("Orvane"));
        load();
        press(panelButton(openPanel(0), QStringLiteral("Add Facts")));
        QTRY_VERIFY(shownSheet<FacteditsheetABottom>(m_window));
        QTest::keyClicks(shownSheet<FacteditsheetABottom>(m_window)->factField(), QStringLiteral("typed"));
        // Added behind the card's back: a second panel can appear only if closing the sheet
        // without saving reads the list again.
        storedProject(QStringLiteral("Made meanwhile"));
        QVERIFY(tapOutsideOverlay(m_window));
        QTRY_COMPARE(m_card->panels().size(), 2);
        QVERIFY(m_model->projectsAfterFactAdd.has_value());
        QVERIFY(factTexts(id).isEmpty());
    }

    void renameTrimsAndKeepsThePlace()
    {
        storedProject(QStringLiteral("Older"));
        // Has no WHERE, so it must run while "Older" is the only project. The old date puts it
        // second whatever the clock says; otherwise both projects could carry the same second.
        db().execute(QStringLiteral("UPDATE projects SET updated_at = '2020-01-01 00:00:00'"));
        const qint64 newer = storedProject(QStringLiteral("Newer"));
        load();
        QCOMPARE(panel(1)->header()->accessibleName(), QStringLiteral("Older"));
        press(panelButton(openPanel(1), QStringLiteral("Rename Project")));
        QTRY_VERIFY(shownSheet<ProjectnamesheetABottom>(m_window));
        QCOMPARE(shownSheet<ProjectnamesheetABottom>(m_window)->nameField()->text(), QStringLiteral("Older"));
        saveSheet<ProjectnamesheetABottom>(QStringLiteral("  Renamed  "));
        // Still at index 1: the new name does not move the project to the top of the list.
        QTRY_COMPARE(panel(1)->header()->accessibleName(), QStringLiteral("Renamed"));
        QCOMPARE(panel(0)->projectId(), newer);
    }

    // Crosses the two actions with the two ways of leaving the question, Cancel and a tap outside,
    // which gives four rows.
    void unconfirmedClearOrDeleteChangesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("tapOutside");
        QTest::newRow("clear, cancelled") << "Clear Facts" << false;
        QTest::newRow("clear, dismissed") << "Clear Facts" << true;
        QTest::newRow("delete, cancelled") << "Delete Project" << false;
        QTest::newRow("delete, dismissed") << "Delete Project" << true;
    }
    void unconfirmedClearOrDeleteChangesNothing()
    {
        QFETCH(QString, action);
        QFETCH(bool, tapOutside);
        const qint64 id = storedProject(QStringLiteral("Kept"), {QStringLiteral("a fact")});
        load();
        TsButton *button = panelButton(openPanel(0), action);
        press(button);
        QTRY_VERIFY(openOverlay(m_window));
        // The question has no title: its first text is the question itself.
        QLabel *firstText = openOverlay(m_window)->findChild<QLabel *>();
        QVERIFY(firstText->isHidden());
        QVERIFY(tapOutside ? tapOutsideOverlay(m_window) : pressOverlayButton(m_window, QStringLiteral("Cancel")));
        // The button stays loading for as long as its question is open. Waiting for it to end
        // ensures the action has run its course, since unchanged data would also be found if it
        // had merely not happened yet.
        QTRY_VERIFY(!button->isLoading());
        QCOMPARE(factTexts(id), QStringList{QStringLiteral("a fact")});
        QCOMPARE(awaitTask(loadProfileProjects()).value().size(), 1);
        QVERIFY(!m_model->projectsAfterClear && !m_model->projectsAfterDelete); // nothing reloaded
    }

    // Clearing comes first because deleting removes the panel that holds both buttons. Two facts
    // are stored, so the later "0facts" shows a real change.
    void confirmedClearAndDelete()
    {
        const qint64 id = storedProject(QStringLiteral("Doomed"), {QStringLiteral("one"), QStringLiteral("two")});
        db().execute(QStringLiteral("INSERT INTO chats (id, title, created_at, is_starred) VALUES (7, 'A chat', "
                                    "'2024-01-01 00:00:00', 0)"));
        awaitTask(setChatProject(7, id));
        load();
        press(panelButton(openPanel(0), QStringLiteral("Clear Facts")));
        QTRY_VERIFY(openOverlay(m_window));
        QVERIFY(pressOverlayButton(m_window, QStringLiteral("Confirm")));
        QTRY_COMPARE(panel(0)->header()->countLabel()->text(), QStringLiteral("0facts"));
        QVERIFY(factTexts(id).isEmpty());

        press(panelButton(panel(0), QStringLiteral("Delete Project")));
        QTRY_VERIFY(openOverlay(m_window));
        QVERIFY(pressOverlayButton(m_window, QStringLiteral("Confirm")));
        QTRY_VERIFY(m_card->panels().isEmpty());
        QVERIFY(m_model->projectsAfterDelete.has_value());
        // The chat stays in the history, without a project.
        QCOMPARE(queryScalar(QStringLiteral("SELECT title FROM chats WHERE id = 7")).toString(),
                 QStringLiteral("A chat"));
        QVERIFY(queryScalar(QStringLiteral("SELECT project_id FROM chats WHERE id = 7")).isNull());
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc file included after it, or the
// program does not link.
QTEST_MAIN(TestProfileProjectsCard)
#include "tst_profile_projects_card.moc"
