/*
 * Checks that an announced newer version puts a choice on the main window, and that the link is
 * opened for one answer and not for the other. init hands a fake URL opener and a hand-fired
 * checker to PlatformServices, which owns them, while the test keeps plain pointers to reach them.
 * A test then builds MyApp, announces a version, clicks a button found by its text and reads what
 * the opener recorded.
 */
#include "fake_url_opener.h"
#include "my_app.h"
#include "platform_services.h"
#include "shell_fixture.h"
#include "tessel/ts_appearance.h"
#include "update_checker.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QTest>

namespace {

// Reports whatever version a test announces; never reads a feed.
class AnnouncingChecker final : public UpdateChecker
{
public:
    // Ends at once and does nothing, so a version can come from announce() alone.
    QCoro::Task<void> setFeedUrl(QUrl) override { co_return; }
    QCoro::Task<void> setScheduledCheckInterval(std::chrono::seconds) override { co_return; }
    QCoro::Task<void> checkForUpdates(bool) override { co_return; }
    void announce(const QString &version, const QUrl &page) { emit newerVersionAvailable(version, page); }
};

// Skips hidden buttons, so null means that the choice is not on screen; the test polls this both
// for the notice to appear and for it to go.
QAbstractButton *buttonNamed(QWidget *window, const QString &name)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->accessibleName() == name && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

class TestUpdateNotice : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_shell = std::make_unique<ShellFixture>();
        auto opener = std::make_unique<FakeUrlOpener>();
        // Taken before the move, which leaves the unique_ptr empty.
        m_opener = opener.get();
        PlatformServices::setUrlOpener(std::move(opener));
        auto checker = std::make_unique<AnnouncingChecker>();
        m_checker = checker.get();
        PlatformServices::setUpdateChecker(std::move(checker));
    }
    void cleanup() { m_shell.reset(); }

    void newerVersionOffersItsPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("opened");
        QTest::newRow("open page") << QStringLiteral("en") << QStringLiteral("Open page") << 1;
        QTest::newRow("later") << QStringLiteral("en") << QStringLiteral("Later") << 0;
        QTest::newRow("open page, Arabic") << "ar" << QStringLiteral("فتح الصفحة") << 1;
        QTest::newRow("later, Arabic") << "ar" << QStringLiteral("لاحقًا") << 0;
    }
    void newerVersionOffersItsPage()
    {
        QFETCH(QString, language);
        QFETCH(QString, button);
        QFETCH(int, opened);
        MyApp shell(m_shell->mainWindow());
        // Set before the announcement, so the notice comes up with the button texts of the row's
        // language.
        TsAppearance::instance()->setLocale(language);
        shell.mainWindow()->show();
        const QUrl page(QStringLiteral("https://orvane.example/releases/2.0.0"));
        m_checker->announce(QStringLiteral("2.0.0"), page);

        QAbstractButton *choice = nullptr;
        QTRY_VERIFY((choice = buttonNamed(shell.mainWindow(), button)));
        QTest::mouseClick(choice, Qt::LeftButton);
        QTRY_VERIFY(!buttonNamed(shell.mainWindow(), button));
        QTRY_COMPARE(m_opener->opened.size(), opened);
        // constFirst() needs a non-empty list, so the address is compared just in the rows that
        // open a page.
        if (opened)
            QCOMPARE(m_opener->opened.constFirst(), page);
    }

private:
    std::unique_ptr<ShellFixture> m_shell;
    FakeUrlOpener *m_opener = nullptr;
    AnnouncingChecker *m_checker = nullptr;
};

QTEST_MAIN(TestUpdateNotice)
#include "tst_update_notice.moc"
