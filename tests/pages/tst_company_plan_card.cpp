#include "company_world.h"
#include "components/dialog_named_changeplandialog/dialog_named_changeplandialog_widget.h"
#include "log_capture.h"
#include "log_categories.h"
#include "pages/user_profile/sections/company_plan_card.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/ts_button.h"
#include "tessel/ts_spinner.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

namespace typed = fakecloud::typed;

namespace {

// The card on a page of its own, with the profile model it writes.
struct CardHost
{
    CardHost()
    {
        window.resize(1100, 700);
        model = createModel<UserProfileModel>(&window);
        model->setOnUpdate([this] { ++pageUpdates; });
        card = new CompanyPlanCard(model.get(), &window);
        (new QVBoxLayout(&window))->addWidget(card);
        window.show();
    }
    ~CardHost() { model->dispose(); }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (QLabel *label : card->findChildren<QLabel *>())
            if (label->isVisibleTo(card))
                texts.append(label->text());
        return texts;
    }

    QWidget window;
    std::unique_ptr<UserProfileModel> model;
    CompanyPlanCard *card = nullptr;
    int pageUpdates = 0;
};

QJsonObject timestamp(const QString &utc)
{
    return {{"timestampValue", utc}};
}

QString messageText(QWidget *window)
{
    QWidget *dialog = CompanyWorld::messageDialog(window);
    return dialog ? dialog->findChildren<QLabel *>().value(1)->text() : QString();
}

} // namespace

class TestCompanyPlanCard : public QObject
{
    Q_OBJECT
private slots:
    // A spinner until the company record arrives, then its values as stored, following
    // every change of the document; absent fields read as 0 and the empty text.
    void showsTheCompanyLive()
    {
        CompanyWorld w;
        CardHost host;
        QVERIFY(host.card->findChild<TsSpinner *>()->isVisibleTo(host.card));
        QTRY_COMPARE(host.shownTexts(),
                     (QStringList{"Current Plan:", "team_two", "Seats:", "3", "/", "10", "Status:", "active"}));
        QVERIFY(!host.card->findChild<TsSpinner *>()->isVisibleTo(host.card));

        w.cloud.documents().putDocument("companies/co1", {{"admin_uid", typed::string(w.adminUid)}});
        QTRY_COMPARE(host.shownTexts(), (QStringList{"Current Plan:", "", "Seats:", "0", "/", "0", "Status:", ""}));
    }

    // A company document that cannot be read leaves no spinner turning for ever: the card
    // says so in our words, in the language in force, and logs it once however often the
    // watch reads again, until a read brings the record.
    void aCompanyThatCannotBeLoadedSaysSo_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en") << "en"
                            << "Couldn't load your company's plan.";
        QTest::newRow("ar") << "ar"
                            << "تعذّر تحميل خطة شركتك.";
    }
    void aCompanyThatCannotBeLoadedSaysSo()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        CompanyWorld w;
        setAppLanguage(w.window(), language);
        const QJsonObject company = w.company();
        w.cloud.documents().removeDocument("companies/co1");
        // Only the watch reads the company document here.
        const auto companyReads = [&w] { return w.cloud.server().requestsTo("/companies/co1").size(); };
        const qsizetype readsBefore = companyReads();
        LogCapture log(lcUi());
        CardHost host;
        QTRY_COMPARE(host.shownTexts(), QStringList{shown});
        QVERIFY(!host.card->findChild<TsSpinner *>()->isVisibleTo(host.card));
        QTRY_VERIFY(companyReads() >= readsBefore + 3); // the replies to the first two are handled
        QCOMPARE(log.count(QRegularExpression("\\ACompany plan card: the company could not be loaded: ")), 1);

        w.cloud.documents().putDocument("companies/co1", company);
        QTRY_VERIFY(host.card->record());
        QCOMPARE(host.shownTexts().size(), 8);
        QVERIFY(!host.shownTexts().contains(shown));
    }

    // "Change Plan" opens the dialog only while no change is pending; otherwise the
    // notice, with the date in the current language when there is one.
    void changePlanHonoursAPendingChange_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("effectiveAt");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice"); // empty: the dialog opens
        QTest::newRow("nothing pending") << ""
                                         << ""
                                         << "en"
                                         << "";
        QTest::newRow("pending with date") << "business"
                                           << "2027-01-16T12:00:00Z"
                                           << "en"
                                           << "A plan change is already scheduled for.Jan\u00A016,\u00A02027";
        QTest::newRow("pending with date, Arabic") << "business"
                                                   << "2027-01-16T12:00:00Z"
                                                   << "ar"
                                                   << "A plan change is already scheduled for.\u200F"
                                                      "16\u00A0يناير\u00A02027\u200F";
        QTest::newRow("pending without date") << "business"
                                              << ""
                                              << "en"
                                              << "A plan change is already scheduled for.";
    }
    void changePlanHonoursAPendingChange()
    {
        QFETCH(QString, pending);
        QFETCH(QString, effectiveAt);
        QFETCH(QString, language);
        QFETCH(QString, notice);
        QJsonObject fields{{"pending_plan_change", typed::string(pending)}};
        if (!effectiveAt.isEmpty())
            fields.insert("pending_plan_effective_at", timestamp(effectiveAt));
        CompanyWorld w(fields);
        setAppLanguage(w.window(), language);
        CardHost host;
        QTRY_VERIFY(host.card->record());

        QTest::mouseClick(host.card->changePlanButton(), Qt::LeftButton);
        if (notice.isEmpty()) {
            QTRY_VERIFY(host.window.findChild<DialogNamedChangeplandialog *>());
            QVERIFY(host.card->changePlanButton()->isLoading()); // busy while the dialog is open
            CompanyWorld::tapOutside(&host.window);
            QTRY_VERIFY(!host.card->changePlanButton()->isLoading());
            QCOMPARE(w.takeNotices(), QStringList());
        } else {
            QCOMPARE(w.awaitNotices(), QStringList{notice});
            QVERIFY(!host.window.findChild<DialogNamedChangeplandialog *>());
        }
    }

    // The cancellation date reads as part of the question: it keeps one line at any
    // width, and the marks that keep its direction change neither the font nor the
    // spacing of the text (a bare copy of the text lays out alike).
    void theCancelDateSitsInTheQuestion_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Arabic") << "ar";
    }
    void theCancelDateSitsInTheQuestion()
    {
        QFETCH(QString, language);
        CompanyWorld w({{"cancel_effective_at", timestamp("2027-02-03T12:00:00Z")}});
        setAppLanguage(w.window(), language);
        CardHost host;
        QTRY_VERIFY(host.card->record() && host.card->record()->cancelEffectiveAt());
        QTest::mouseClick(host.card->cancelPlanButton(), Qt::LeftButton);
        QTRY_VERIFY(CompanyWorld::messageDialog(&host.window));
        const QLabel *question = CompanyWorld::messageDialog(&host.window)->findChildren<QLabel *>().value(1);
        const QString text = question->text();
        const QString after = QStringLiteral("after ");
        const qsizetype dateStart = text.lastIndexOf(after) + after.size();
        const qsizetype dateEnd = text.size() - 1; // the full stop

        QString bareText = text;
        bareText.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{2066}-\\x{2069}]")));
        QLabel bare(bareText);
        bare.setTextFormat(Qt::PlainText);
        bare.setWordWrap(true);
        bare.setFont(question->font());
        QCOMPARE(question->sizeHint(), bare.sizeHint());
        for (int width = 120; width <= 520; width += 8) {
            QCOMPARE(question->heightForWidth(width), bare.heightForWidth(width));
            QTextLayout layout(text, question->font());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(width);
            layout.endLayout();
            QVERIFY2(layout.lineForTextPosition(int(dateStart)).lineNumber()
                         == layout.lineForTextPosition(int(dateEnd - 1)).lineNumber(),
                     qPrintable(QStringLiteral("the date breaks at %1 px").arg(width)));
        }
        CompanyWorld::tapOutside(&host.window);
    }

    // Keep and a tap outside call nothing; a confirmed cancel keeps the service's answer
    // in the page model, shows it and rebuilds the page; a refused one says so.
    void cancelAsksFirst()
    {
        CompanyWorld w;
        CardHost host;
        QTRY_VERIFY(host.card->record());
        QTest::mouseClick(host.card->cancelPlanButton(), Qt::LeftButton);
        QTRY_VERIFY(messageText(&host.window).endsWith("You can delete your account after ."));
        CompanyWorld::pressInOverlay(&host.window, "Keep");
        QTRY_VERIFY(!host.card->cancelPlanButton()->isLoading());
        QTest::mouseClick(host.card->cancelPlanButton(), Qt::LeftButton);
        QTRY_VERIFY(CompanyWorld::topOverlay(&host.window));
        CompanyWorld::tapOutside(&host.window);
        QTRY_VERIFY(!host.card->cancelPlanButton()->isLoading());
        QVERIFY(w.callsOf("cancelCorporateSubscription").isEmpty());
        QCOMPARE(w.takeNotices(), QStringList());
        QCOMPARE(host.pageUpdates, 0);

        QTest::mouseClick(host.card->cancelPlanButton(), Qt::LeftButton);
        QTRY_VERIFY(CompanyWorld::topOverlay(&host.window));
        CompanyWorld::pressInOverlay(&host.window, "Confirm Cancel");
        QCOMPARE(w.awaitNotices(), QStringList{"cancel_scheduled"});
        const QJsonObject sent{{"companyId", "co1"}};
        QCOMPARE(w.callsOf("cancelCorporateSubscription"), QList<QJsonObject>{sent});
        QCOMPARE(host.model->cancelPlanResult, std::optional<QString>("cancel_scheduled"));
        QCOMPARE(host.pageUpdates, 1);
        QTRY_VERIFY(host.shownTexts().contains("cancel_scheduled")); // the status the service wrote

        // The cancellation date ends the text; a second cancel is refused.
        w.mergeCompany({{"cancel_effective_at", timestamp("2027-02-03T12:00:00Z")}});
        QTRY_COMPARE(host.card->record()->cancelEffectiveAt(),
                     QDateTime::fromString("2027-02-03T12:00:00Z", Qt::ISODate));
        QTRY_VERIFY(!host.card->cancelPlanButton()->isLoading());
        QTest::mouseClick(host.card->cancelPlanButton(), Qt::LeftButton);
        QTRY_VERIFY(messageText(&host.window).endsWith("You can delete your account after 3\u00A0Feb\u00A02027."));
        CompanyWorld::pressInOverlay(&host.window, "Confirm Cancel");
        QCOMPARE(w.awaitNotices(), QStringList{"Could not cancel the subscription. Please try again."});
        QCOMPARE(host.model->cancelPlanResult, std::nullopt);
        QCOMPARE(host.pageUpdates, 2);
    }
};

QTEST_MAIN(TestCompanyPlanCard)
#include "tst_company_plan_card.moc"
