// The texts the application adds of its own (the names and tool tips of controls that
// show no text, its own messages) come from the one translation table in the language in
// force, and follow a switch of it like every other text.

#include "app_timings.h"
#include "components/action_feedback.h"
#include "components/history_card/history_card_widget.h"
#include "components/key_field/key_field.h"
#include "components/tap_area/tap_area.h"
#include "custom_code/actions/stores/store_action.h"
#include "custom_code/widgets/prompt_window.h"
#include "fake_audio_player.h"
#include "orvane_auth_flow/auth_frame/auth_back_button.h"
#include "orvane_auth_flow/auth_frame/auth_text_field.h"
#include "pages/multi_prompt_workspace/prompt_bar.h"
#include "pages/multi_prompt_workspace/workspace_sidebar.h"
#include "pages/user_profile/sections/profile_card.h"
#include "pages/user_profile/sections/profile_masking_card.h"
#include "pages/user_profile/sections/profile_projects_card.h"
#include "pages/user_profile/sections/project_panel.h"
#include "pages/user_profile/user_profile_model.h"
#include "platform_services.h"
#include "tessel/tessel_drop_down.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_appearance.h"
#include "tessel/ts_eye_toggle.h"
#include "tessel/ts_spinner.h"
#include "test_environment.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

namespace {

// What a screen reader and a pointer resting on a control are told about it.
struct Told
{
    QString name;
    QString toolTip;
    bool operator==(const Told &) const = default;
};

// What each shown widget under the root tells, by its place among the shown widgets (a
// look may make a widget anew in the same place).
void collectTold(const QWidget *root, const QWidget *widget, const QString &place, QMap<QString, Told> &told)
{
    if (!(widget->accessibleName().isEmpty() && widget->toolTip().isEmpty()))
        told.insert(place, {widget->accessibleName(), widget->toolTip()});
    int index = 0;
    for (const QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && child->isVisibleTo(root))
            collectTold(root, child,
                        place + QLatin1Char('/') + QLatin1String(child->metaObject()->className())
                            + QString::number(index++),
                        told);
    }
}

QMap<QString, Told> toldUnder(const QWidget *root)
{
    QMap<QString, Told> told;
    collectTold(root, root, QStringLiteral("."), told);
    return told;
}

// The names and tool tips of the shown widgets under the root.
QStringList namesUnder(const QWidget *root)
{
    QStringList names;
    for (const Told &told : toldUnder(root))
        names << told.name << told.toolTip;
    return names;
}

bool readsArabic(const QString &text)
{
    static const QRegularExpression arabicLetter(QStringLiteral("[\\x{0621}-\\x{064A}]"));
    return text.isEmpty() || arabicLetter.match(text).hasMatch();
}

} // namespace

class TestOwnTexts : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<TsAppearance> m_appearance;

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        PlatformServices::setAudioPlayerFactory(FakeAudioPlayer::factory(std::make_shared<AudioPlayerLog>(), nullptr));
        TesselTheme::initialize();
        appTimings().animationsEnabled = false;
        m_appearance = std::make_unique<TsAppearance>();
        m_appearance->setLocale(QStringLiteral("en"));
    }
    void cleanup()
    {
        m_appearance.reset();
        m_env.reset();
    }

    // The workspace's controls that show a sign rather than a text (the sidebar's
    // buttons, the app icon, the theme switch, the prompt bar's buttons and an
    // attachment's remove button, an answer pane's arrows and its audio player's play
    // button, a spinner): each tells its meaning in Arabic once Arabic is in force, and
    // in English again after the switch back. Outside texts (a model's or a file's name)
    // stay as they are.
    void controlsTellTheirMeaningInTheLanguageInForce()
    {
        const QString audioPath = m_env->rootPath() + QStringLiteral("/reply.mp3");
        const QJsonObject pane{{QStringLiteral("model"), QStringLiteral("openai/gpt-audio")},
                               {QStringLiteral("name"), QStringLiteral("GPT Audio")},
                               {QStringLiteral("status"), QStringLiteral("done")},
                               {QStringLiteral("responseType"), QStringLiteral("audio")},
                               {QStringLiteral("exchanges"), QJsonArray{QStringLiteral("**Read it**\n\nHere.")}},
                               {QStringLiteral("exchangeMedia"), QJsonArray{audioPath}},
                               {QStringLiteral("exchangeTypes"), QJsonArray{QStringLiteral("audio")}}};
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->addWidget(new WorkspaceSidebar(&window));
        auto *bar = new PromptBar(&window);
        bar->setAttachments({TsUploadedFile::fromBytes(QStringLiteral("a.pdf"), "x", QStringLiteral("a.pdf"))});
        row->addWidget(bar);
        row->addWidget(new PromptWindow(PaneInputs::fromPane(pane), 500, &window));
        row->addWidget(new TsSpinner(24, &window));
        window.resize(1400, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList outside{QStringLiteral("GPT Audio"), QStringLiteral("a.pdf"), QStringLiteral("reply.mp3")};

        const QMap<QString, Told> english = toldUnder(&window);
        QVERIFY(english.size() >= 12);
        m_appearance->setLocale(QStringLiteral("ar"));
        QCoreApplication::processEvents(); // a look made anew shows at the next turn
        const QMap<QString, Told> arabic = toldUnder(&window);
        QCOMPARE(arabic.keys(), english.keys());
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            if (outside.contains(it->name) || outside.contains(it->toolTip))
                continue;
            const Told shown = arabic.value(it.key());
            const QByteArray what = (it.key() + QStringLiteral(" \"") + it->name + QStringLiteral("\" / \"")
                                     + it->toolTip + QStringLiteral("\""))
                                        .toUtf8();
            QVERIFY2(shown.name.isEmpty() == it->name.isEmpty() && shown.toolTip.isEmpty() == it->toolTip.isEmpty(),
                     what.constData());
            QVERIFY2(readsArabic(shown.name) && readsArabic(shown.toolTip), what.constData());
        }
        m_appearance->setLocale(QStringLiteral("en"));
        QCoreApplication::processEvents();
        QCOMPARE(toldUnder(&window), english);
    }

    // That an answer was not saved reads in the language in force, wholly in our words:
    // the pane shows the text whose key the prompt engine gave it.
    void theSaveErrorReadsInTheLanguageInForce()
    {
        const QJsonObject pane{{QStringLiteral("model"), QStringLiteral("v/m")},
                               {QStringLiteral("status"), QStringLiteral("done")},
                               {QStringLiteral("exchanges"), QJsonArray{QStringLiteral("kept")}},
                               {QStringLiteral("saveError"), QStringLiteral("tm2n33hw")}};
        PromptWindow window(PaneInputs::fromPane(pane), 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.saveErrorLabel()->text(),
                 QStringLiteral("This answer could not be saved. Copy it to keep it."));
        m_appearance->setLocale(QStringLiteral("ar"));
        QCOMPARE(window.saveErrorLabel()->text(), QStringLiteral("تعذّر حفظ هذه الإجابة. انسخها للاحتفاظ بها."));
    }

    // Controls of the history card, the sign-in fields, the key field, the back arrow
    // and the profile's cards that show a sign rather than a text: each is named in
    // Arabic once Arabic is in force, and in English again after the switch back. A
    // mask word in a name stays as the user typed it.
    void moreControlsTellTheirMeaningInTheLanguageInForce()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *card = new HistoryCard(&window);
        card->bind(HistoryChat{1, QStringLiteral("Plans"), {}, {}, false}, nullptr);
        column->addWidget(card);
        auto *hidden = new AuthTextField(QStringLiteral("Password"), new QLineEdit, true, {}, &window);
        auto *shown = new AuthTextField(QStringLiteral("Password"), new QLineEdit, true, {}, &window);
        shown->setTextVisible(true);
        auto *key = new KeyField(new QLineEdit, {}, &window);
        for (QWidget *widget : {static_cast<QWidget *>(hidden), static_cast<QWidget *>(shown),
                                static_cast<QWidget *>(key), makeAuthBackButton(&window, {})})
            column->addWidget(widget);

        UserProfileModel model;
        model._init(&window);
        model.maskWords = {QStringLiteral("Omar")};
        model.projects = {QJsonObject{
            {QStringLiteral("id"), 1},
            {QStringLiteral("name"), QStringLiteral("Orvane")},
            {QStringLiteral("factCount"), 1},
            {QStringLiteral("facts"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("text"), QStringLiteral("Uses Qt")}}}}}};
        auto *masking = new ProfileMaskingCard(&model, &window);
        auto *projects = new ProfileProjectsCard(&model, &window);
        auto *profile = new ProfileCard(&model, &window);
        model.setOnUpdate([profile] { profile->refresh(); });
        for (QWidget *widget :
             {static_cast<QWidget *>(masking), static_cast<QWidget *>(projects), static_cast<QWidget *>(profile)})
            column->addWidget(widget);
        window.resize(1100, 1400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        projects->panels().first()->header()->click();          // shows the facts
        QTest::mouseClick(profile->editPill(), Qt::LeftButton); // shows the country drop-down
        QTRY_VERIFY(profile->countryDropDown() && profile->countryDropDown()->isVisible());

        // What the controls above are told in English and in Arabic, those of the eyes
        // and the export's progress as their whole phrases.
        const QList<std::pair<QString, QString>> names{
            {QStringLiteral("Delete Chat"), QStringLiteral("حذف المحادثة")},
            {QStringLiteral("Show password"), QStringLiteral("إظهار كلمة المرور")},
            {QStringLiteral("Hide password"), QStringLiteral("إخفاء كلمة المرور")},
            {QStringLiteral("Show key"), QStringLiteral("إظهار المفتاح")},
            {QStringLiteral("Back"), QStringLiteral("رجوع")},
            {QStringLiteral("Remove Omar"), QStringLiteral("إزالة Omar")},
            {QStringLiteral("Delete"), QStringLiteral("حذف")},
            {QStringLiteral("Country"), QStringLiteral("البلد")},
        };
        const auto progressName = [&window] { return window.findChild<QProgressBar *>()->accessibleName(); };
        const QStringList english = namesUnder(&window);
        for (const auto &[inEnglish, inArabic] : names)
            QVERIFY2(english.contains(inEnglish), qPrintable(inEnglish));
        QCOMPARE(progressName(), QStringLiteral("Export progress"));

        m_appearance->setLocale(QStringLiteral("ar"));
        QCoreApplication::processEvents(); // a look made anew shows at the next turn
        const QStringList arabic = namesUnder(&window);
        for (const auto &[inEnglish, inArabic] : names) {
            QVERIFY2(arabic.contains(inArabic), qPrintable(inEnglish));
            QVERIFY2(!arabic.contains(inEnglish), qPrintable(inEnglish));
        }
        QCOMPARE(progressName(), QStringLiteral("تقدّم التصدير"));
        QCOMPARE(shown->visibilityToggle()->toolTip(), QStringLiteral("إخفاء كلمة المرور"));
        key->eye()->setTextShown(true);
        QCOMPARE(key->eye()->accessibleName(), QStringLiteral("إخفاء المفتاح"));

        key->eye()->setTextShown(false);
        m_appearance->setLocale(QStringLiteral("en"));
        QCoreApplication::processEvents();
        QCOMPARE(namesUnder(&window), english);
        model.dispose();
    }

    // The screen shows a failure that the core tells with an own text in the language in
    // force; a failure's text from outside stays as it came.
    void failuresReadInTheLanguageInForce_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("shown");
        QTest::newRow("own, english") << "en" << true << "Couldn't save the change. Please try again.";
        QTest::newRow("own, arabic") << "ar" << true << "تعذّر حفظ التغيير. حاول مرة أخرى.";
        QTest::newRow("outside, english") << "en" << false << "disk I/O error";
        QTest::newRow("outside, arabic") << "ar" << false << "disk I/O error";
    }
    void failuresReadInTheLanguageInForce()
    {
        QFETCH(QString, language);
        QFETCH(bool, own);
        QFETCH(QString, shown);
        QWidget window;
        m_appearance->setLocale(language);
        const ActionResult failure = own ? ActionResult::ownTextFailure(kStoreSaveFailed)
                                         : ActionResult::failure(QStringLiteral("disk I/O error"));
        QCOMPARE(failureText(&window, failure), shown);
        // Passed on as a value's failure, it keeps its text.
        QCOMPARE(failureText(&window, ActionValue<int>::failure(failure).result()), shown);
        QCOMPARE(failureText(&window, ActionResult::success()), QString());
    }
};

QTEST_MAIN(TestOwnTexts)
#include "tst_own_texts.moc"
