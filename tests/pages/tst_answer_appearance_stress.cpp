// Answer panes laid out on the file threads while the theme, or the theme and the
// language in turn, switch as fast as the interface thread can switch them: the threads
// that lay answers out share nothing of the look with the one that replaces it. A fault
// here is a race, so the test runs long enough to meet it: 20 s a row under the
// sanitizers, where a freed palette read by a file thread is reported at once, and a
// shorter run in the normal build, where it corrupts the heap.
#include "address_sanitizer.h"
#include "app_timings.h"
#include "custom_code/widgets/answer_view.h"
#include "custom_code/widgets/prompt_window.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_appearance.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

#ifdef ORVANE_TEST_ASAN
constexpr qint64 kRunMs = 20000;
#else
constexpr qint64 kRunMs = 5000;
#endif
constexpr int kPanes = 4;
constexpr int kSwitchesPerFrame = 8;

// An answer full of what the old reader looked the application's palette and fonts up
// for: links, code, tables; Arabic too. The run tag makes each a new answer to lay out.
QString answer(int pane, int run)
{
    QString text = QStringLiteral("Answer %1, run %2: see [the docs](https://example.com/%2) and `code()`.\n\n")
                       .arg(pane)
                       .arg(run);
    for (int table = 0; table < 3; ++table) {
        text += QStringLiteral("| Model | السعر | Link |\n|---|---:|---|\n");
        for (int row = 0; row < 6; ++row)
            text += QStringLiteral("| Claude 3.5 Sonnet | $%1.00 | [row %1](https://example.com/r%1) |\n").arg(row);
        text += QStringLiteral("\n```\nint x = %1;\n```\n\n> [quoted](mailto:a@example.com) مرحبا\n\n").arg(table);
    }
    return text;
}

PaneInputs paneInputs(int pane, int run)
{
    PaneInputs inputs;
    inputs.model = QStringLiteral("vendor/model-%1").arg(pane);
    inputs.name = QStringLiteral("Model %1").arg(pane);
    inputs.status = QStringLiteral("done");
    inputs.responseType = QStringLiteral("text");
    inputs.exchanges = {QStringLiteral("**Q**\n\nModel - 10:15 - 16-12-2026\n\n") + answer(pane, run)};
    inputs.exchangeMedia = {QString()};
    inputs.exchangeTypes = {QStringLiteral("text")};
    return inputs;
}

bool answerShown(const AnswerView *view)
{
    if (!view->isMakingAnswer())
        return true;
    QSignalSpy shown(view, &AnswerView::answerShown);
    return shown.wait(30000);
}

} // namespace

class TestAnswerAppearanceStress : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        TesselTheme::initialize();
        TsLocalizations::initialize();
        appTimings().animationsEnabled = false;
        appTimings().themeChangeMs = 0;
    }
    void cleanup() { m_env.reset(); }

    void switchesWhileAnswersAreLaidOut_data()
    {
        QTest::addColumn<bool>("languageToo");
        QTest::newRow("theme") << false;
        QTest::newRow("theme and language in turn") << true;
    }
    void switchesWhileAnswersAreLaidOut()
    {
        QFETCH(bool, languageToo);
        TsAppearance appearance;
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        std::vector<PromptWindow *> panes;
        for (int pane = 0; pane < kPanes; ++pane) {
            panes.push_back(new PromptWindow(paneInputs(pane, 0), 360));
            row->addWidget(panes.back());
        }
        window.resize(kPanes * 370, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QElapsedTimer clock;
        clock.start();
        int switches = 0;
        int given = 0; // the run tag of the answers the panes were given last
        while (!clock.hasExpired(kRunMs)) {
            // A burst of switches, a few milliseconds apart, between two frames.
            for (int i = 0; i < kSwitchesPerFrame; ++i) {
                ++switches;
                if (languageToo && switches % 2 == 0) {
                    appearance.setLocale(switches % 4 == 0 ? QStringLiteral("ar") : QStringLiteral("en"));
                } else {
                    const bool dark = appearance.themeMode() != ThemeMode::Dark;
                    appearance.setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
                }
            }
            // A new answer for every pane: the file threads always have one to make.
            given = switches;
            for (int pane = 0; pane < kPanes; ++pane)
                panes[pane]->setInputs(paneInputs(pane, given), 360);
            QCoreApplication::processEvents(); // answers made meanwhile are shown and painted
        }
        // Every pane shows its last answer, whatever was being made when the run ended.
        for (int pane = 0; pane < kPanes; ++pane) {
            AnswerView *view = panes[pane]->answerView();
            QVERIFY(answerShown(view));
            QVERIFY(view->toPlainText().contains(QStringLiteral("Answer %1, run %2:").arg(pane).arg(given)));
        }
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(TestAnswerAppearanceStress)
#include "tst_answer_appearance_stress.moc"
