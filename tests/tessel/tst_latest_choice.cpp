#include "file_threads.h"
#include "log_capture.h"
#include "log_categories.h"
#include "next_signal.h"
#include "task_end.h"
#include "tessel/latest_choice.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "test_environment.h"

#include <QTest>
#include <stdexcept>

// Holds a running change until the test lets it go.
class Gate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

class TestLatestChoice : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        TesselTheme::initialize();
    }
    void cleanup()
    {
        TaskEnd::resetForTesting();
        m_env.reset();
    }

    // Three quick choices while the first is stored: the first and the last run, one after
    // the other, and the last is what is stored; also when the control has gone meanwhile,
    // and after the first failed. The end of the program is no failure, and the choice that
    // waits is then dropped.
    void theLastChoiceWins_data()
    {
        QTest::addColumn<QString>("first");    // what becomes of the first change
        QTest::addColumn<bool>("controlGoes"); // while the last choice waits
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("told"); // a warning and the notice
        const QStringList firstAndLast{"A", "C"};
        QTest::newRow("stored") << "stored" << false << firstAndLast << "C" << false;
        QTest::newRow("control gone") << "stored" << true << firstAndLast << "C" << false;
        QTest::newRow("first throws") << "throws" << false << firstAndLast << "C" << true;
        QTest::newRow("end: the next wait gives up") << "end" << false << QStringList{"A"} << "" << false;
        QTest::newRow("end: the change fails") << "end, fails" << false << QStringList{"A"} << "" << false;
    }
    void theLastChoiceWins()
    {
        QFETCH(QString, first);
        QFETCH(bool, controlGoes);
        QFETCH(QStringList, started);
        QFETCH(QString, stored);
        QFETCH(bool, told);
        QWidget window;
        window.resize(400, 300);
        QPointer<QWidget> control = new QWidget(&window);
        window.show();
        auto choices = std::make_unique<LatestChoice>(control, QStringLiteral("Seat range"));
        Gate gate;
        QStringList begun;
        QString kept;
        const auto change = [&](QString value) -> LatestChoice::Change {
            return [&, value]() -> QCoro::Task<void> {
                begun.append(value);
                const std::optional<std::monostate> opened = co_await nextSignal(&gate, &Gate::opened);
                if (!opened && first == QLatin1String("end, fails"))
                    throw std::runtime_error("Operation canceled");
                if (!opened) {
                    const std::function<void()> work = [] {};
                    co_await onFileThread<void>(work);
                }
                if (value == QLatin1String("A") && first == QLatin1String("throws"))
                    throw std::runtime_error("The disk is full");
                kept = value;
            };
        };
        LogCapture log(lcUi());

        for (const char *value : {"A", "B", "C"})
            choices->choose(change(QString::fromLatin1(value)));
        QCOMPARE(begun, QStringList{"A"});
        if (controlGoes) {
            choices.reset();
            delete control;
        }
        if (first.startsWith(QLatin1String("end"))) {
            TaskEnd::reach();
        } else {
            emit gate.opened();
            QTRY_COMPARE(begun.size(), 2);
            emit gate.opened();
        }
        QTRY_COMPARE(kept, stored);
        QCoreApplication::processEvents();
        QCOMPARE(begun, started);

        NoticeBarHost *bar = NoticeBarHost::forContext(&window);
        QCOMPARE(bar->isShowing(), told);
        if (told)
            QCOMPARE(bar->text(), QStringLiteral("Something went wrong. Please try again."));
        QCOMPARE(log.lines().filter(QStringLiteral("Seat range change failed: The disk is full")).size(), told ? 1 : 0);
        QVERIFY2(log.lines().filter(QStringLiteral("failed")).size() == (told ? 1 : 0),
                 qPrintable(log.lines().join('\n')));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(TestLatestChoice)
#include "tst_latest_choice.moc"
