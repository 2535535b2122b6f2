// Text from outside (titles, model names, names, facts, file names, messages) that looks
// like markup is shown as it is, in every kind of screen that shows such text: never read
// as markup, never loading the picture it names.

#include "auth/auth_util.h"
#include "backend/schema/users_record.h"
#include "components/ai_platform_box/model_selector_popover.h"
#include "components/history_card/history_card_widget.h"
#include "custom_code/widgets/local_audio_player.h"
#include "custom_code/widgets/prompt_window.h"
#include "detached_task.h"
#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "pages/multi_prompt_workspace/projects_panel.h"
#include "pages/multi_prompt_workspace/prompt_bar.h"
#include "pages/user_profile/sections/profile_sidebar.h"
#include "pages/user_profile/sections/project_panel.h"
#include "pages/user_profile/user_profile_model.h"
#include "shell_fixture.h"
#include "tessel/modal_overlay.h"
#include "tessel/notice_bar.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <functional>

namespace {

// Whether a text in this format is shown as it is.
bool readsAsText(const QString &text, Qt::TextFormat format)
{
    // Plain text is never parsed. With AutoText, Qt parses a text only if mightBeRichText() takes
    // it for markup, so "Plan" passes while a text that starts with an img tag fails. Another
    // format, such as RichText or MarkdownText, fails whatever the text.
    return format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text));
}

// Whether the tooltip shows the markup-like text as it is: plain, or markup of ours that
// renders it as text, without a picture.
bool toolTipShowsAsIs(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return true;
    // Parses the tip as rich text, as a tooltip would. With its angle brackets escaped, the img
    // tag comes out as ordinary characters and passes; unescaped, it becomes an image fragment and
    // fails in the loop. A tip that lost the tag altogether fails at the last line.
    QTextDocument document;
    document.setHtml(tip);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return false;
    return document.toPlainText().contains(QStringLiteral("<img"));
}

// The question is taken by value so that the coroutine's frame keeps its own copy while the dialog
// waits for an answer; a reference could dangle once the caller has returned.
QCoro::Task<> ask(QWidget *window, QString question)
{
    co_await showConfirmDialog(window, question, question, QStringLiteral("Yes"), QStringLiteral("No"));
}

} // namespace

// Each row of shownAsIs() builds one screen with the same hostile text, and checkShownAsIs() then
// searches its widgets. init() has to run first, as it writes the picture and composes the text
// that names it.
class TestOutsideText : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_shell;
    QTemporaryDir m_folder;
    QString m_hostile; // a text that would load a picture of ours if read as markup
    // ProfileSidebar gets a raw pointer to this model, so the model has to outlive it: the sidebar
    // is deleted when shownAsIs() ends, and cleanup() removes the model after that.
    std::unique_ptr<UserProfileModel> m_profileModel;

    // Every label and tooltip under the root that holds the hostile text shows it as it is;
    // at least one does.
    void checkShownAsIs(QWidget *root)
    {
        int seen = 0;
        const QString marker = QStringLiteral("<img");
        // findChildren() searches all depths but leaves out the root itself, so the root is added
        // by hand.
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (QWidget *widget : std::as_const(widgets)) {
            if (const auto *label = qobject_cast<QLabel *>(widget); label && label->text().contains(marker)) {
                ++seen;
                QVERIFY2(readsAsText(label->text(), label->textFormat()), qPrintable(label->text()));
            }
            const QString tip = widget->toolTip();
            // A tip may hold the text raw or with its angle bracket escaped. Both count as seen,
            // and toolTipShowsAsIs() decides whether the tip passes.
            if (tip.contains(marker) || tip.contains(QStringLiteral("&lt;img"))) {
                ++seen;
                QVERIFY2(toolTipShowsAsIs(tip), qPrintable(tip));
            }
        }
        // Without this count, a screen that left the text out would pass with nothing checked.
        QVERIFY2(seen > 0, "the text was not shown at all");
    }

private slots:
    void init()
    {
        m_shell = std::make_unique<ShellFixture>();
        QImage picture(400, 400, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QString path = m_folder.filePath(QStringLiteral("picture.png"));
        // The picture has to exist, so that a widget reading the text as markup would really find
        // an image to load. If saving fails, Qt Test skips the test function for this row.
        QVERIFY(picture.save(path));
        m_hostile = QStringLiteral("<img src=\"%1\"> Plan").arg(path);
    }
    void cleanup()
    {
        setCurrentUserRecord(std::nullopt);
        // Only the sidebar row creates a model. It was initialised with the fixture's window, so
        // it goes before the fixture does.
        if (m_profileModel)
            m_profileModel->dispose();
        m_profileModel.reset();
        m_shell.reset();
    }

    void shownAsIs_data()
    {
        QTest::addColumn<QString>("screen");
        // Each name is both the row's tag and the value that the branches of shownAsIs() compare,
        // so a new name needs a branch of its own.
        for (const char *screen :
             {"history card", "answer pane", "model picker", "workspace projects", "profile project", "profile sidebar",
              "onboarding plan", "notice", "message dialog", "audio file", "attachment"})
            QTest::newRow(screen) << QString::fromLatin1(screen);
    }
    void shownAsIs()
    {
        QFETCH(QString, screen);
        QWidget &window = m_shell->mainWindow();
        window.resize(1000, 700);
        std::unique_ptr<QWidget> owned;
        QWidget *root = nullptr;
        if (screen == QLatin1String("history card")) {
            auto *card = new HistoryCard;
            card->resize(900, HistoryCard::kHeight);
            card->bind(HistoryChat{.id = 1, .title = m_hostile}, nullptr);
            owned.reset(root = card);
        } else if (screen == QLatin1String("answer pane")) {
            PaneInputs inputs;
            inputs.name = m_hostile;
            inputs.question = m_hostile;
            inputs.docPath = QStringLiteral("/tmp/t.csv");
            inputs.docName = m_hostile;
            owned.reset(root = new PromptWindow(inputs, 400));
        } else if (screen == QLatin1String("model picker")) {
            const QJsonObject model{{QStringLiteral("id"), QStringLiteral("anthropic/x")},
                                    {QStringLiteral("name"), m_hostile}};
            owned.reset(root = new ModelSelectorPopover({model}));
        } else if (screen == QLatin1String("workspace projects")) {
            auto *panel = new ProjectsPanel;
            const QJsonObject chat{{QStringLiteral("id"), 7}, {QStringLiteral("title"), m_hostile}};
            panel->setProjects({QJsonObject{{QStringLiteral("id"), 3},
                                            {QStringLiteral("name"), m_hostile},
                                            {QStringLiteral("chats"), QJsonArray{chat}}}},
                               3);
            owned.reset(root = panel);
        } else if (screen == QLatin1String("profile project")) {
            const QJsonObject fact{{QStringLiteral("id"), 5}, {QStringLiteral("text"), m_hostile}};
            owned.reset(root = new ProjectPanel(QJsonObject{{QStringLiteral("id"), 3},
                                                            {QStringLiteral("name"), m_hostile},
                                                            {QStringLiteral("factCount"), 1},
                                                            {QStringLiteral("facts"), QJsonArray{fact}}},
                                                true, nullptr));
        } else if (screen == QLatin1String("profile sidebar")) {
            // The hostile name and account type reach the sidebar through the current user's
            // record, so it is set before the model is initialised and the sidebar refreshed.
            setCurrentUserRecord(UsersRecord::getDocumentFromData(
                {{QStringLiteral("display_name"), m_hostile}, {QStringLiteral("account_type"), m_hostile}},
                UsersRecord::referenceFor(QStringLiteral("u1"))));
            m_profileModel = std::make_unique<UserProfileModel>();
            m_profileModel->_init(&window);
            auto *sidebar = new ProfileSidebar(m_profileModel.get());
            sidebar->refresh();
            owned.reset(root = sidebar);
        } else if (screen == QLatin1String("onboarding plan")) {
            owned.reset(root = new CorporateOnboarding(m_hostile, m_hostile, QStringLiteral("team_one")));
        } else if (screen == QLatin1String("notice")) {
            window.show();
            showNoticeSnackBar(&window, m_hostile);
            root = NoticeBarHost::forContext(&window);
        } else if (screen == QLatin1String("message dialog")) {
            window.show();
            // A QCoro task runs at once up to its first suspension, so the overlay can be searched
            // for on the next line without running the event loop. Nobody answers the dialog, so
            // the task stays suspended during the check.
            launchDetached(ask(&window, m_hostile), QStringLiteral("ask:"));
            root = window.findChild<ModalOverlay *>();
        } else if (screen == QLatin1String("audio file")) {
            // The name after the folder's last "/" is what shows.
            owned.reset(
                root = new LocalAudioPlayer(72, m_folder.filePath(QStringLiteral("<img src=picture.png> song.mp3"))));
        } else if (screen == QLatin1String("attachment")) {
            auto *bar = new PromptBar;
            bar->setAttachments({TsUploadedFile::fromBytes(m_hostile, QByteArray("x"), m_hostile)});
            owned.reset(root = bar);
        }
        // Stops the row before the helper would dereference a null root, as when no branch matched
        // or no overlay was found.
        QVERIFY(root);
        checkShownAsIs(root);
    }
};

QTEST_MAIN(TestOutsideText)
#include "tst_outside_text.moc"
