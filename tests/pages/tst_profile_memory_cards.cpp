/*
 * Drives the masking card and the memory card through real clicks, key presses and pastes, and
 * checks what they show against the model, the app state and the database. Before each test a
 * fresh fixture supplies model and window, and both cards are built on that one model, whose
 * update callback redraws them. A change thus goes from widget to store and app state and comes
 * back on screen through the callback. Failed saves are provoked by closing the database in
 * mid-test, so a test loads or stores what it needs before that.
 */
#include "app_state.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_database.h"
#include "backend/sqlite/sqlite_manager.h"
#include "components/generated_text_field.h"
#include "components/toggle_switch/toggle_switch.h"
#include "custom_code/actions/stores/memory_store.h"
#include "database_test_support.h"
#include "field_direction_checks.h"
#include "pages/user_profile/sections/about_me_box.h"
#include "pages/user_profile/sections/profile_masking_card.h"
#include "pages/user_profile/sections/profile_memory_card.h"
#include "pages/user_profile/user_profile_model.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "profile_section_fixture.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/ts_appearance.h"
#include "tessel/ts_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace {

// Expected after a failed switch or about-me save; a refused mask word is reported with a
// different text.
const QString kSaveFailed = QStringLiteral("Couldn't save the setting. Please try again.");

// Reads the labels in the row widgets rather than the model's list, so both the text and the order
// are those on screen.
QStringList shownWords(const ProfileMaskingCard &card)
{
    QStringList words;
    for (QWidget *row : card.wordRows())
        words.append(row->findChild<QLabel *>()->text());
    return words;
}

// Waits for the button to be idle before the click and again after it, so the work it started has
// ended when the caller goes on. The QTRY macros return only from this helper: after a timeout the
// test is marked failed, but the calling function still continues.
void press(TsButton *button)
{
    QTRY_VERIFY(!button->isLoading());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!button->isLoading());
}

// Reads the single memory row straight from the database, past the app state. The column name is
// pasted into the SQL unescaped, so pass only literal column names.
QVariant storedMemory(const char *column)
{
    return queryScalar(QStringLiteral("SELECT %1 FROM user_memory WHERE id = 1").arg(QLatin1String(column)));
}

} // namespace

class TestProfileMemoryCards : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProfileSectionFixture> m_world;
    // Borrowed from the fixture, like the cards placed in its window; init() sets all three anew
    // for each test, so none may be used after cleanup().
    UserProfileModel *m_model = nullptr;
    ProfileMaskingCard *m_masking = nullptr;
    ProfileMemoryCard *m_memory = nullptr;

    void refresh()
    {
        m_masking->refresh();
        m_memory->refresh();
    }
    // The page's load of the memory row, as far as the cards need it.
    void loadMemory()
    {
        // The order matters: loading fills the app state, which is then copied into the model, and
        // only then do the cards redraw from it.
        awaitTask(loadUserMemory());
        m_model->aboutMeTextController->setPlainText(TsAppState::instance().userMemoryText);
        m_model->memorySwitchValue = TsAppState::instance().userMemoryEnabled;
        refresh();
    }
    QString notice() const { return m_world->notice(); }

private slots:
    void init()
    {
        m_world = std::make_unique<ProfileSectionFixture>();
        m_model = &m_world->model();
        m_masking = new ProfileMaskingCard(m_model, m_world->window());
        m_memory = new ProfileMemoryCard(m_model, m_world->window());
        // Set only once both cards exist, because refresh() uses both pointers unchecked.
        m_model->setOnUpdate([this] { refresh(); });
        QVERIFY(m_world->show({m_masking, m_memory}));
    }
    // Qt Test calls this after each test function and each data row, also after a failure, so no
    // state of the fixture reaches the next one.
    void cleanup() { m_world.reset(); }

    void cardsMakeTheirEditorsForThePage()
    {
        // Switches, not check boxes: an unticked box hardly shows on the dark theme.
        QVERIFY(qobject_cast<ToggleSwitch *>(m_masking->maskingSwitch()));
        QVERIFY(qobject_cast<ToggleSwitch *>(m_memory->memorySwitch()));
        // The model's controllers must be the very widgets the cards made, since the page reads
        // and writes the text through them.
        QCOMPARE(m_model->maskWordTextController.data(), m_masking->wordField()->input());
        QCOMPARE(m_model->aboutMeTextController.data(), m_memory->aboutMeBox());
    }

    void maskingSwitchIsSaved()
    {
        QVERIFY(!m_masking->maskingSwitch()->isChecked());
        m_masking->maskingSwitch()->click();
        QCOMPARE(m_model->maskingSwitchValue, std::optional<bool>(true));
        QVERIFY(TsAppState::instance().maskingEnabled());
        QCOMPARE(PlatformServices::preferences().getBool(QStringLiteral("ts_maskingEnabled")),
                 std::optional<bool>(true));
    }

    void maskWordsAddAndRemove()
    {
        QLineEdit *field = m_masking->wordField()->input();
        // Traced: " beta " is stored trimmed, "Alpha" is new, "ALPHA" is the same word in another
        // case and the blanks are no word at all. Two words remain, listed alphabetically although
        // beta was typed first.
        for (const char *word : {" beta ", "Alpha", "ALPHA", "   "}) {
            QTest::keyClicks(field, QString::fromLatin1(word));
            QTest::keyClick(field, Qt::Key_Return); // Return adds nothing
            press(m_masking->addButton());
            QCOMPARE(field->text(), QString()); // cleared whether or not a word was stored
        }
        QCOMPARE(shownWords(*m_masking), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta")}));
        QCOMPARE(m_model->maskWordsAfterAdd, std::optional<QStringList>(m_model->maskWords));

        // Row 0 is "Alpha" because of that sorting, so beta must be the one left.
        QTest::mouseClick(m_masking->wordRows().at(0)->findChild<TesselIconButton *>(), Qt::LeftButton);
        QTRY_COMPARE(shownWords(*m_masking), QStringList{QStringLiteral("beta")});
        // Loads the list from storage again, so a row that vanished only on screen would be
        // noticed.
        QCOMPARE(awaitTask(loadMaskWords()).value(), QStringList{QStringLiteral("beta")});
    }

    // A word the database refuses is reported and stays in the field; the list stays.
    void refusedMaskWordIsReported()
    {
        awaitTask(addMaskWord(QStringLiteral("beta")));
        QLineEdit *field = m_masking->wordField()->input();
        // An add with an empty field is harmless, and afterwards the card lists the word stored
        // directly above. The list must hold something before the failure, or its survival would
        // prove nothing.
        press(m_masking->addButton());
        QCOMPARE(shownWords(*m_masking), QStringList{QStringLiteral("beta")});
        SQLiteManager::closeDatabase();
        QTest::keyClicks(field, QStringLiteral("Omar"));
        press(m_masking->addButton());
        QTRY_COMPARE(notice(), QStringLiteral("Couldn't save the change. Please try again."));
        QCOMPARE(field->text(), QStringLiteral("Omar"));
        QCOMPARE(shownWords(*m_masking), QStringList{QStringLiteral("beta")});
    }

    void lengthLimits_data()
    {
        QTest::addColumn<bool>("aboutMe");
        QTest::addColumn<bool>("pasted");
        QTest::newRow("mask word, typed") << false << false;
        QTest::newRow("mask word, pasted") << false << true;
        QTest::newRow("about me, typed") << true << false;
        QTest::newRow("about me, pasted") << true << true;
    }
    void lengthLimits()
    {
        QFETCH(bool, aboutMe);
        QFETCH(bool, pasted);
        // Set directly, without storing, just to have the about-me box shown and open for typing.
        TsAppState::instance().userMemoryEnabled = true;
        m_model->editingAboutMe = true;
        refresh();
        const int limit = aboutMe ? AboutMeBox::kMaxLength : ProfileMaskingCard::kMaxWordLength;
        QWidget *editor = aboutMe ? static_cast<QWidget *>(m_memory->aboutMeBox()) : m_masking->wordField()->input();
        const auto text = [&] {
            return aboutMe ? m_memory->aboutMeBox()->toPlainText() : m_masking->wordField()->input()->text();
        };
        // Two places are left, so of "yz!" the first two characters fit and the third is dropped.
        // A paste that is too long is therefore cut to fit, not refused as a whole.
        const QString start(limit - 2, QLatin1Char('x'));
        if (aboutMe)
            m_memory->aboutMeBox()->setPlainText(start);
        else
            m_masking->wordField()->input()->setText(start);
        editor->setFocus();
        // In the multi-line box End alone stops at the end of the line; Ctrl+End reaches the end
        // of the text.
        QTest::keyClick(editor, Qt::Key_End, aboutMe ? Qt::ControlModifier : Qt::NoModifier);
        if (pasted) {
            QApplication::clipboard()->setText(QStringLiteral("yz!"));
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(editor, QStringLiteral("yz!"));
        }
        QCOMPARE(text(), start + QStringLiteral("yz"));
        if (aboutMe) {
            QTest::keyClick(editor, Qt::Key_Return); // a line break counts too
            QCOMPARE(text().size(), limit);
            QCOMPARE(m_memory->counter()->text(), QStringLiteral("4000/4000"));
            // With one place left, a character outside the basic plane is not cut in half.
            QTest::keyClick(editor, Qt::Key_Backspace);
            QApplication::clipboard()->setText(QStringLiteral("\U0001F600"));
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            // Backspace left 3999 of 4000 places. The emoji takes two UTF-16 units, so it does not
            // fit, and nothing of it may be inserted, as half a pair is not a valid character.
            QCOMPARE(text(), start + QStringLiteral("y"));
        }
    }

    void memorySwitchShowsAndHidesTheAboutMeBox()
    {
        awaitTask(saveUserMemory(true, QStringLiteral("I write C++.")));
        // The row now says on while the app state says off, so the switch can turn on only through
        // loadMemory().
        TsAppState::instance().userMemoryEnabled = false; // as the app starts: the page load has not run
        refresh();
        QVERIFY(!m_memory->memorySwitch()->isChecked());
        QVERIFY(m_memory->aboutMeArea()->isHidden());
        loadMemory();
        QVERIFY(m_memory->memorySwitch()->isChecked());
        QVERIFY(m_memory->aboutMeArea()->isVisible());
        QVERIFY(m_memory->aboutMeBox()->isReadOnly());

        m_memory->memorySwitch()->click();
        // Checked without waiting: the app state and the box must have changed by the time click()
        // returns.
        QVERIFY(!TsAppState::instance().userMemoryEnabled);
        QVERIFY(m_memory->aboutMeArea()->isHidden());
        QCOMPARE(storedMemory("enabled").toInt(), 0);
        // Switching off changes only the flag; the text stays stored and comes back with the next
        // switch on.
        QCOMPARE(storedMemory("about_me").toString(), QStringLiteral("I write C++."));
        m_memory->memorySwitch()->click();
        QVERIFY(m_memory->aboutMeArea()->isVisible());
        QCOMPARE(m_memory->aboutMeBox()->toPlainText(), QStringLiteral("I write C++."));
        QCOMPARE(storedMemory("enabled").toInt(), 1);
    }

    void failedSwitchIsUndone()
    {
        loadMemory();
        // Closed only after the load, which needs it. The switch starts off, so the click tries to
        // turn it on and everything must fall back to off.
        SQLiteManager::closeDatabase();
        m_memory->memorySwitch()->click();
        QTRY_COMPARE(notice(), kSaveFailed);
        QVERIFY(!m_memory->memorySwitch()->isChecked());
        QCOMPARE(m_model->memorySwitchValue, std::optional<bool>(false));
        QVERIFY(!TsAppState::instance().userMemoryEnabled);
        QVERIFY(m_memory->aboutMeArea()->isHidden());
    }

    // Changes made while an earlier one is stored (here from the page update that the
    // first makes) are stored after it, the last one last; once they have run, the switch
    // and the app state show what is stored, also when storing failed from the first on.
    void quickSwitchesShowWhatIsStored_data()
    {
        QTest::addColumn<int>("moreClicks");  // while the first change runs
        QTest::addColumn<bool>("storeFails"); // once those clicks are made
        QTest::addColumn<bool>("stored");
        // Each row starts from off and the first click turns the switch on. One more click ends at
        // off, two more at on; if storing fails, the off from the start stands.
        QTest::newRow("on, off") << 1 << false << false;
        QTest::newRow("on, off, on") << 2 << false << true;
        QTest::newRow("on, off, on; storing fails") << 2 << true << false;
    }
    void quickSwitchesShowWhatIsStored()
    {
        QFETCH(int, moreClicks);
        QFETCH(bool, storeFails);
        QFETCH(bool, stored);
        loadMemory();
        // Taken now, because one row closes the database and the result is read back through this
        // path.
        const QString path = SQLiteManager::database().path();
        bool first = true;
        m_model->setOnUpdate([&] {
            refresh();
            // The flag is cleared before the clicks below, since they can cause further updates
            // that enter this callback again; otherwise each would click anew without end.
            if (!std::exchange(first, false))
                return;
            for (int i = 0; i < moreClicks; ++i)
                m_memory->memorySwitch()->click();
            if (storeFails)
                SQLiteManager::closeDatabase();
        });
        m_memory->memorySwitch()->click();
        QTRY_COMPARE(TsAppState::instance().userMemoryEnabled, stored);
        // The callback above refers to local variables, so it must be replaced before this
        // function returns.
        m_model->setOnUpdate([this] { refresh(); });
        // The wait above may have caught a passing value. Pending events run first, then the state
        // is compared again along with the rest.
        QCoreApplication::processEvents();
        // Opens its own connection, as the shared one may be closed by now.
        const QList<SqlRow> row = SqliteDatabase::open(path)->query(
            QStringLiteral("SELECT enabled FROM user_memory WHERE id = 1"));
        QCOMPARE(row.first().value(QStringLiteral("enabled")).toInt(), stored ? 1 : 0);
        QCOMPARE(TsAppState::instance().userMemoryEnabled, stored);
        QCOMPARE(m_model->memorySwitchValue, std::optional<bool>(stored));
        QCOMPARE(m_memory->memorySwitch()->isChecked(), stored);
        QCOMPARE(m_memory->aboutMeArea()->isVisible(), stored);
        QCOMPARE(notice(), storeFails ? kSaveFailed : QString());
    }

    void aboutMeSave()
    {
        awaitTask(setMemoryEnabled(true));
        loadMemory();
        press(m_memory->editButton());
        QVERIFY(!m_memory->aboutMeBox()->isReadOnly());
        QTest::keyClicks(m_memory->aboutMeBox(), QStringLiteral("  Short answers.  "));
        press(m_memory->saveButton());
        QVERIFY(m_memory->aboutMeBox()->isReadOnly());
        // The box keeps the text as typed, outer spaces included, while the app state and the
        // database get it trimmed.
        QCOMPARE(m_memory->aboutMeBox()->toPlainText(), QStringLiteral("  Short answers.  "));
        QCOMPARE(TsAppState::instance().userMemoryText, QStringLiteral("Short answers."));
        QCOMPARE(storedMemory("about_me").toString(), QStringLiteral("Short answers."));

        // A save the database refuses keeps the box editable with what was typed.
        press(m_memory->editButton());
        QTest::keyClicks(m_memory->aboutMeBox(), QStringLiteral(" More."));
        SQLiteManager::closeDatabase();
        press(m_memory->saveButton());
        QTRY_COMPARE(notice(), kSaveFailed);
        QVERIFY(!m_memory->aboutMeBox()->isReadOnly());
        // Three spaces stand before "More.": two from the end of the first text and one typed with
        // the new word. The app state still holds the last text that was stored.
        QCOMPARE(m_memory->aboutMeBox()->toPlainText(), QStringLiteral("  Short answers.   More."));
        QCOMPARE(TsAppState::instance().userMemoryText, QStringLiteral("Short answers."));
    }

    // The box is 4 lines tall while short, grows with its text, wrapped lines too, and
    // stops at 8 lines, scrolling beyond; up to 8 lines, it shows all of them.
    void aboutMeGrowsFromFourToEightLines()
    {
        TsAppState::instance().userMemoryEnabled = true;
        m_model->editingAboutMe = true;
        refresh();
        AboutMeBox *box = m_memory->aboutMeBox();
        // Reads the height right after setting the text, so the box has to resize within
        // setPlainText() and not on a later event.
        const auto heightWith = [box](const QString &text) {
            box->setPlainText(text);
            return box->height();
        };
        const int empty = heightWith(QString());
        QCOMPARE(heightWith(QStringLiteral("1\n2\n3\n4")), empty);
        const int six = heightWith(QStringLiteral("1\n2\n3\n4\n5\n6"));
        QVERIFY(six > empty);
        const int eight = heightWith(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
        QVERIFY(eight > six);
        QCOMPARE(heightWith(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12")), eight);
        QVERIFY(box->verticalScrollBar()->maximum() > 0);
        // 2400 characters without a line break: only wrapping can make it tall, so counting line
        // breaks would not be enough.
        QCOMPARE(heightWith(QStringLiteral("wrapped ").repeated(300)), eight); // one paragraph
        // Lines of Arabic stand taller than Latin ones: up to 8, all of them still show.
        heightWith(QStringList(8, QStringLiteral("مرحبا بكم")).join(QLatin1Char('\n')));
        // A maximum of 0 means nothing is left to scroll to, so the height limit has to follow the
        // real line heights instead of eight Latin lines.
        QCOMPARE(box->verticalScrollBar()->maximum(), 0);
    }

    // Empty, the about-me box takes the interface's direction (its caret at the reading
    // start); each paragraph typed or pasted into it stands in its own text's direction.
    // So in a box made in either language, and after a switch.
    void aboutMeFollowsTheInterfaceAndEachParagraph_data() { addFieldLanguageRows(); }
    void aboutMeFollowsTheInterfaceAndEachParagraph()
    {
        QFETCH(QString, madeIn);
        QFETCH(QString, shownIn);
        TsAppearance appearance;
        appearance.setLocale(madeIn);
        TsAppState::instance().userMemoryEnabled = true;
        m_model->editingAboutMe = true;
        // The card built in init() has already put its box here, so the pointer is cleared first.
        m_model->aboutMeTextController = nullptr; // the card makes its box in the language in force
        ProfileMemoryCard card(m_model);
        card.resize(700, 400);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // The language changes while the card is on screen, and the events it posts are handled
        // before the check. In rows where both languages are the same, this tests a box in its
        // original language.
        appearance.setLocale(shownIn);
        QCoreApplication::processEvents();
        verifyParagraphsTakeTheirOwnDirection(card.aboutMeBox(), shownIn == QLatin1String("ar"));
    }
};

// Q_OBJECT is used in a .cpp file, so the generated .moc has to be included after the class.
QTEST_MAIN(TestProfileMemoryCards)
#include "tst_profile_memory_cards.moc"
