/*
 * Tells a company admin whether the session holds a management key, and revokes that key after a
 * confirmation. refresh() derives the panel's visibility from the account type and the page
 * model's flag and renews the texts; it runs on user document events, app state changes, closing
 * and the end of a revocation. The session key is only tested for presence on its way to the card.
 * revoke() spans two waits and tracks panel, model and window separately, since each may be gone
 * when it resumes.
 */
#include "key_management_panel.h"

#include "app_state.h"
#include "auth/auth_util.h"
#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "components/api_key_card/api_key_card.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// The routing service's management keys begin with this.
const QString kKeyPrefix = QStringLiteral("rk-v1-");

// The text cut to at most `lines` lines of the width, the last ending in an ellipsis
// when the text does not fit.
QString elidedToLines(const QString &text, const QFont &font, int width, int lines)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString shown;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        // The text ran out before the allowed number of lines was used.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        // True only on the last allowed line and only if text is left after it. With 2 lines of 40
        // characters, a text of 100 gives 40 + 40 < 100 and is elided; a text of 70 gives 40 + 30
        // = 70 and is taken whole.
        const bool last = i == lines - 1 && line.textStart() + line.textLength() < text.size();
        // The whole remainder goes to elidedText(), not just this line's part: the part fits the
        // width by itself and would get no ellipsis. The pieces are joined without line breaks, so
        // the label's word wrap has to break them again.
        shown += last ? QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width) : part;
    }
    layout.endLayout();
    return shown;
}

QString text(const QWidget *context, const char *key)
{
    return TsLocalizations::of(context).getText(QString::fromLatin1(key));
}

} // namespace

KeyManagementPanel::KeyManagementPanel(UserProfileModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("KeyManagementPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    m_closeText = new TsLabel(this);
    closeRow->addWidget(m_closeText);
    TesselIconButton::Configuration close;
    close.icon = {TsGlyph::Close, 40, TesselTheme::of(this).secondary()};
    close.buttonSize = 44;
    QPointer<KeyManagementPanel> self(this);
    m_close = new TesselIconButton(
        close,
        [self]() -> QCoro::Task<void> {
            // The flag is cleared inside updatePage(), and the panel then refreshes itself to
            // hide. The pointer is tested again in between, in case the update removed the panel.
            if (self && self->m_model)
                self->m_model->updatePage([model = self->m_model] { model->showKeyManagement = false; });
            if (self)
                self->refresh();
            // Makes the lambda a coroutine; with nothing to await, it would otherwise be a plain
            // function that returns no task.
            co_return;
        },
        QString(), this);
    closeRow->addWidget(m_close);
    column->addLayout(closeRow);

    m_title = new TsLabel(this);
    column->addWidget(m_title);
    m_explanation = new TsLabel(this);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    m_note = new TsLabel(this);
    m_note->setWordWrap(true);
    column->addWidget(m_note);

    // The card receives the finished hint, not the key, and its revoke action leads back to
    // revoke(), which asks before anything is deleted.
    m_card = new ApiKeyCard(
        wrapWithModel(m_model->openrouterModel.get(),
                      [self] {
                          if (self && self->m_model)
                              self->m_model->updatePage();
                      }),
        keyHint(TsAppState::instance().sessionKey), text(this, "vup4ngwy"), text(this, "5kc9zu9y"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->revoke();
        },
        this);
    column->addWidget(m_card);
    column->addStretch(1);

    // Rebuilt on every event of the user's document and every notified change of the app state.
    connect(&authenticatedUserStream(), &AuthenticatedUserStream::userRecord, this, [this] { refresh(); });
    connect(&TsAppState::instance(), &TsAppState::changed, this,
            [this] { scheduleRefresh(this, [this] { refresh(); }); });
    // Comes last, because applyLook() uses the labels, the close button and the card made above.
    refresh();
}

// The prefix is the constant and the bullets are always eight, so nothing of the key, not even its
// length, can be read from the hint.
QString KeyManagementPanel::keyHint(const QString &sessionKey)
{
    return hasSessionKey(sessionKey) ? kKeyPrefix + QString(8, QChar(0x2022)) : QStringLiteral("No Key Set");
}

void KeyManagementPanel::refresh()
{
    const std::optional<UsersRecord> &user = currentUserRecord();
    const bool admin = user && user->accountType() == QLatin1String("corp_admin");
    // Both conditions must hold: a "corp_member" stays without the panel even while
    // showKeyManagement is true, and so does a session without a user record.
    setVisible(admin && m_model && m_model->showKeyManagement);
    applyLook();
}

void KeyManagementPanel::applyLook()
{
    m_closeText->setText(text(this, "w1htnisz"));
    m_close->setAccessibleName(m_closeText->text());
    m_close->setToolTip(m_closeText->text());
    m_title->setText(text(this, "l302ajgf"));
    m_note->setText(text(this, "iyuqn484"));
    // The hint is worked out again each time, so it follows a session key that was set or emptied
    // since.
    m_card->setParameters(keyHint(TsAppState::instance().sessionKey), text(this, "vup4ngwy"), text(this, "5kc9zu9y"));
    const TesselTheme &theme = TesselTheme::of(this);
    TextStyleHelper::override(theme.bodyMedium(), {.color = theme.primaryText()}).applyTo(m_closeText);
    TextStyleHelper::override(theme.titleMedium(), {.color = theme.primaryText()}).applyTo(m_title);
    const TsTextStyle small = TextStyleHelper::override(theme.bodySmall(), {.color = theme.secondaryText()});
    small.applyTo(m_explanation);
    // Must follow the style above, since the text is measured with the label's own font.
    fitExplanation();
    TextStyleHelper::override(theme.bodySmall(), {.color = theme.error()}).applyTo(m_note);
}

// Starts from the full translated text each time; cutting what the label already shows would lose
// the tail for good once the panel had been narrow. While the label has no width yet the full text
// is set, and a later resize cuts it.
void KeyManagementPanel::fitExplanation()
{
    const QString explanation = text(this, "0kwwr4fn");
    const int width = m_explanation->contentsRect().width();
    m_explanation->setText(width > 0 ? elidedToLines(explanation, m_explanation->font(), width, 2) : explanation);
}

void KeyManagementPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitExplanation();
}

QCoro::Task<void> KeyManagementPanel::revoke()
{
    const QPointer<KeyManagementPanel> self(this);
    const QPointer<UserProfileModel> model(m_model);
    // The notice is shown on the window, so the user still gets the answer when the panel is gone
    // by then. For the same reason only the confirmation is tested before the cloud call, not the
    // panel.
    const QPointer<QWidget> window(this->window());
    const bool confirmed = co_await showConfirmDialog(
        window, QStringLiteral("Revoke Key?"),
        QStringLiteral("Every team member's key is deleted. Nobody on your team can send prompts until you add a new "
                       "Management key."),
        QStringLiteral("Confirm"), QStringLiteral("Cancel"));
    if (!confirmed)
        co_return;
    const QString answer = co_await callClearCompanyProvisioningKey();
    // An empty answer counts as success and gives the fixed notice below; any other text is shown
    // as it came. The model keeps the answer in both cases.
    if (model)
        model->revokeKeyResult = answer;
    if (window)
        showNoticeSnackBar(window,
                           answer.isEmpty()
                               ? QStringLiteral("Management key revoked. Team members can't send until you set a new key.")
                               : answer,
                           4000);
    // Whatever the answer, so the hint and the badge follow an emptied session key.
    if (model)
        model->updatePage();
    if (self)
        self->refresh();
}
