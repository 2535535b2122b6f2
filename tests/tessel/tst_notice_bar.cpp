/*
 * Checks where a notice appears, how it looks and how long it stays, by showing it with
 * showNoticeSnackBar and reading the NoticeBarHost that carries it. Each test starts with a new
 * fixture and a shown window with one child, so either widget can serve as the context. The bar
 * belongs to the context's window, unless a MyApp with a shown main window exists, which then gets
 * the notice.
 */
#include "app_timings.h"
#include "my_app.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "shell_fixture.h"
#include "tessel/notice_bar.h"

#include <QMainWindow>
#include <QTest>

class TestNoticeBar : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_shell = std::make_unique<ShellFixture>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 400);
        m_child = new QWidget(m_window.get());
        m_window->show();
    }
    void cleanup()
    {
        // The window goes before the fixture it was created under, and deletes m_child with it.
        m_window.reset();
        m_shell.reset();
    }

    void showsThemeTextOnOrange_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<uint>("textColor");
        QTest::newRow("light") << false << 0xFF222222u;
        QTest::newRow("dark") << true << 0xFFEDEDEDu;
    }
    void showsThemeTextOnOrange()
    {
        QFETCH(bool, dark);
        QFETCH(uint, textColor);
        TesselTheme::saveThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);

        showNoticeSnackBar(m_child, QStringLiteral("Saved"));
        NoticeBarHost *bar = NoticeBarHost::forContext(m_child);
        QCOMPARE(bar->parentWidget(), m_window.get());
        QVERIFY(bar->isShowing());
        QCOMPARE(bar->text(), QStringLiteral("Saved"));
        QCOMPARE(bar->textColor().rgba(), textColor);
        QCOMPARE(bar->backgroundColor().rgba(), 0xFFE99542u);
        // No duration was passed above, so this is the default.
        QCOMPARE(bar->durationMs(), 4000);
        // Along the whole bottom edge, also after the window changes size.
        QCOMPARE(bar->geometry().bottom(), m_window->rect().bottom());
        QCOMPARE(bar->width(), m_window->width());
        m_window->resize(500, 300);
        // Nothing runs the event loop after resize(), so the bar must have followed within that
        // call.
        QCOMPARE(bar->geometry().bottom(), m_window->rect().bottom());
        QCOMPARE(bar->width(), 500);
    }

    void aNewNoticeWaitsForTheShownOne()
    {
        // The two contexts differ but share a window, hence one bar and one queue; 40 ms each
        // keeps the wait far below the 2000 ms limits.
        showNoticeSnackBar(m_child, QStringLiteral("first"), 40);
        showNoticeSnackBar(m_window.get(), QStringLiteral("second"), 40);
        const auto bars = m_window->findChildren<NoticeBarHost *>();
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first()->text(), QStringLiteral("first"));
        QTRY_COMPARE_WITH_TIMEOUT(bars.first()->text(), QStringLiteral("second"), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!bars.first()->isShowing(), 2000);
    }

    void noticesGoToTheMainWindowOfTheShell()
    {
        MyApp shell;
        shell.mainWindow()->show();
        showNoticeSnackBar(m_child, QStringLiteral("from a dialog"));
        QVERIFY(!m_window->findChild<NoticeBarHost *>());
        auto *bar = shell.mainWindow()->findChild<NoticeBarHost *>();
        QVERIFY(bar && bar->isShowing());
        QCOMPARE(bar->text(), QStringLiteral("from a dialog"));
    }

    void withoutAnyWindowNothingIsShown()
    {
        // With neither a context nor a MyApp the call must simply return, and forContext gives
        // null.
        showNoticeSnackBar(nullptr, QStringLiteral("lost"));
        QCOMPARE(NoticeBarHost::forContext(nullptr), nullptr);
    }

private:
    std::unique_ptr<ShellFixture> m_shell;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its parent; replaced in each init().
    QWidget *m_child = nullptr;
};

QTEST_MAIN(TestNoticeBar)
#include "tst_notice_bar.moc"
