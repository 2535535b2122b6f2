#include "company_world.h"
#include "components/button_copy_widget.h"
#include "components/button_widget.h"
#include "components/dialog_named_changeplandialog/dialog_named_changeplandialog_widget.h"
#include "screen_shots.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/tessel_theme.h"

#include <QApplication>
#include <QTest>
#include <cmath>

namespace typed = fakecloud::typed;

namespace {

// The dialog shown over the window, made large enough to hold all of it: a click lands
// where a button shows, and in a window smaller than the dialog the dialog scrolls.
DialogNamedChangeplandialog *openDialog(QWidget *window)
{
    window->resize(1280, 800);
    return window->findChild<DialogNamedChangeplandialog *>();
}

Button *chipLabelled(DialogNamedChangeplandialog *dialog, const QString &label)
{
    for (Button *chip : dialog->chips())
        if (chip->label() == label)
            return chip;
    return nullptr;
}

QStringList markedChips(DialogNamedChangeplandialog *dialog)
{
    QStringList labels;
    for (Button *chip : dialog->chips())
        if (chip->look().fill == Button::selectedFill())
            labels.append(chip->label());
    return labels;
}

// Taps the chip and waits until the dialog shows it chosen.
void choose(DialogNamedChangeplandialog *dialog, const QString &label)
{
    Button *chip = chipLabelled(dialog, label);
    QVERIFY(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    QTRY_COMPARE(markedChips(dialog), QStringList{label});
}

// The contrast ratio of two opaque colours (1 to 21), as the accessibility guidelines
// define it.
double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestChangePlanDialog : public QObject
{
    Q_OBJECT
private slots:
    // The row of the chip gives the period; a later choice replaces an earlier one.
    void savesTheChosenPlan_data()
    {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("annual");
        QTest::newRow("monthly") << QStringList{"$145/mo"} << "team_one" << false;
        QTest::newRow("yearly") << QStringList{"$32,989/yr"} << "enterprise_plus" << true;
        QTest::newRow("second choice wins") << QStringList{"$999/mo", "$4,785/yr"} << "team_three" << true;
    }
    void savesTheChosenPlan()
    {
        QFETCH(QStringList, taps);
        QFETCH(QString, plan);
        QFETCH(bool, annual);
        CompanyWorld w;
        QCoro::Task<void> shown = showChangePlanDialog(w.window());
        DialogNamedChangeplandialog *dialog = openDialog(w.window());
        QVERIFY(dialog);
        QCOMPARE(markedChips(dialog), QStringList());
        for (const QString &label : taps)
            choose(dialog, label);

        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(shown.isReady());
        const QJsonObject sent{{"companyId", "co1"}, {"newPlan", plan}, {"isAnnual", annual}};
        QCOMPARE(w.callsOf("changeCorporatePlan"), QList<QJsonObject>{sent});
        QCOMPARE(w.takeNotices(), QStringList{"Plan updated"});
        QCOMPARE(w.company().value("pending_plan_change").toObject().value("stringValue").toString(), plan);
    }

    // Nothing chosen, a refusal of the service and a second press during the call all
    // leave the dialog open with its choice; only a status closes it.
    void staysOpenUntilTheServiceAnswers()
    {
        CompanyWorld w({{"active_seats_count", typed::integer(8)}});
        QCoro::Task<void> shown = showChangePlanDialog(w.window());
        DialogNamedChangeplandialog *dialog = openDialog(w.window());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(w.takeNotices(), QStringList{"Please select a plan."});
        QVERIFY(w.callsOf("changeCorporatePlan").isEmpty());

        choose(dialog, "$145/mo"); // 5 seats for 8 in use: refused
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(w.callsOf("changeCorporatePlan").size(), 1);
        QCOMPARE(w.awaitNotices(), QStringList{"Could not change the plan. Please try again."});
        QVERIFY(!shown.isReady());
        QCOMPARE(markedChips(dialog), QStringList{"$145/mo"});
        QVERIFY(!w.company().contains("pending_plan_change"));

        choose(dialog, "$290/mo");
        w.cloud.functions().queueFault(fakecloud::ReplyFault::delay(300));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(shown.isReady());
        QCOMPARE(w.callsOf("changeCorporatePlan").size(), 2);
        QCOMPARE(w.takeNotices(), QStringList{"Plan updated"});
    }

    // Cancel and a tap outside send nothing; each opening starts with no chip chosen.
    void closingSendsNothing()
    {
        CompanyWorld w;
        for (const bool viaCancel : {true, false}) {
            QCoro::Task<void> shown = showChangePlanDialog(w.window());
            DialogNamedChangeplandialog *dialog = openDialog(w.window());
            QCOMPARE(markedChips(dialog), QStringList());
            choose(dialog, "$435/mo");
            if (viaCancel)
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            else
                CompanyWorld::tapOutside(w.window());
            QTRY_VERIFY(shown.isReady());
            QTRY_VERIFY(!openDialog(w.window()));
        }
        QVERIFY(w.callsOf("changeCorporatePlan").isEmpty());
        QCOMPARE(w.takeNotices(), QStringList());
    }

    // A price chip reads "$145/mo" in Arabic too, not "mo/$145": it draws as in English.
    void pricesReadLeftToRightInArabic()
    {
        CompanyWorld w;
        QImage drawn[2];
        for (int i = 0; i < 2; ++i) {
            setAppLanguage(w.window(), i == 0 ? "en" : "ar");
            QCoro::Task<void> shown = showChangePlanDialog(w.window());
            QTRY_VERIFY(openDialog(w.window()));
            drawn[i] = chipLabelled(openDialog(w.window()), "$1,799/mo")->grab().toImage();
            CompanyWorld::tapOutside(w.window());
            QTRY_VERIFY(!openDialog(w.window()));
        }
        QVERIFY(QApplication::isRightToLeft());
        QCOMPARE(drawn[1], drawn[0]);
    }

    // Every label stands out from its fill in both themes: the chosen chip's fixed grey
    // and the Cancel button's neutral fill included.
    void labelsReadOnTheirFill_data() { addScreenShotRows(); }
    void labelsReadOnTheirFill()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        CompanyWorld w;
        w.window()->resize(1280, 800);
        applyScreenShotLook(w.window(), language, dark);
        QCoro::Task<void> shown = showChangePlanDialog(w.window());
        DialogNamedChangeplandialog *dialog = openDialog(w.window());
        QVERIFY(dialog);
        choose(dialog, "$145/mo");
        QList<GeneratedButton *> buttons{dialog->cancelButton(), dialog->saveButton()};
        for (Button *chip : dialog->chips())
            buttons.append(chip);
        for (GeneratedButton *button : buttons) {
            const GeneratedButton::Look look = button->look();
            QVERIFY2(contrast(look.labelColor, look.fill) >= 3.0,
                     qPrintable(button->label() + ": " + look.labelColor.name() + " on " + look.fill.name()));
        }
        if (!screenShotFolder().isEmpty())
            QVERIFY(saveScreenShot(w.window(), QStringLiteral("change-plan"), language, dark));
    }
};

QTEST_MAIN(TestChangePlanDialog)
#include "tst_change_plan_dialog.moc"
