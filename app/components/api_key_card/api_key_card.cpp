/*
 * Shows a title, a status badge, a key field and two pills, one to save the typed key and one to
 * revoke. The title, badge and field get their values in refresh, which the constructor,
 * setParameters, the eye, a finished save and the app state's changed signal lead to; applyLook
 * sets the translated pill texts, fonts and colours. Saving awaits a cloud call, leaves the answer
 * in the model and shows a notice, while revoking only runs the callback given by the owner.
 * Either may outlast the card, so they keep guarded pointers or copies across the await.
 */
#include "api_key_card.h"

#include "app_state.h"
#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "components/card_frame/card_frame.h"
#include "components/key_field/key_field.h"
#include "components/new_session/new_session.h"
#include "components/tap_area/tap_area.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_icons.h"
#include "tessel/ts_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// What a masked key looks like, for a card given no hint.
const QString kSampleHint = QStringLiteral("sk-") + QString(12, QChar(0x2022)) + QStringLiteral("a1b2");

TapArea *makePill(const QString &label, QWidget *parent)
{
    // applyLook casts the content back to NewSession to change its text, so a pill must keep this
    // type of content.
    auto *area = new TapArea(new NewSession(label), parent);
    area->setAccessibleName(label);
    return area;
}

} // namespace

// The badge: a check and the status word, 34 high, in the success or error colours.
class ApiKeyCard::StatusBadge : public QWidget
{
public:
    explicit StatusBadge(QWidget *parent) : QWidget(parent) { setFixedHeight(34); }
    void set(const QString &text, bool success)
    {
        m_text = text;
        m_success = success;
        setAccessibleName(text);
        // The width follows the text, so the header's layout has to ask for the size hint again.
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    bool success() const { return m_success; }
    QSize sizeHint() const override
    {
        // The icon, the gap after it and the padding at both ends add 16 + 6 + 24 = 46, so a word
        // 40 pixels wide makes a badge of 86.
        return {QFontMetrics(font()).horizontalAdvance(m_text) + 16 + 6 + 2 * kPadding, 34};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TesselTheme &theme = TesselTheme::of(this);
        const QColor colour = m_success ? theme.success() : theme.error();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_success ? theme.success10() : theme.error10());
        // Half of the fixed height of 34, which makes the ends full half circles.
        painter.drawRoundedRect(rect(), 17, 17);
        const bool rtl = isRightToLeft();
        const QRect inner = rect().adjusted(kPadding, 0, -kPadding, 0);
        // The icon sits at the leading end, on the right when the layout runs from right to left,
        // and (34 - 16) / 2 = 9 pixels from the top.
        const QRectF icon(rtl ? inner.right() - 16 : inner.left(), (height() - 16) / 2.0, 16, 16);
        paintGlyph(painter, icon, TsGlyph::Check, colour, rtl);
        painter.setPen(colour);
        painter.setFont(font());
        // The text area gives up 22 pixels on the icon's side, 16 for the icon and 6 for the gap.
        // AlignLeading follows the layout direction, so the word starts next to the icon either
        // way.
        painter.drawText(inner.adjusted(rtl ? 0 : 22, 0, rtl ? -22 : 0, 0), Qt::AlignVCenter | Qt::AlignLeading,
                         m_text);
    }

private:
    static constexpr int kPadding = 12;
    QString m_text;
    bool m_success = false;
};

ApiKeyCard::ApiKeyCard(ApiKeyCardModel *model, QString hint, QString status, QString title,
                       std::function<QCoro::Task<void>()> onRevoke, QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<ApiKeyCardModel>(this, model))
    , m_hint(std::move(hint))
    , m_status(std::move(status))
    , m_title(std::move(title))
    , m_onRevoke(std::move(onRevoke))
{
    setObjectName(QStringLiteral("ApiKeyCard"));
    if (!m_model->keyFieldController)
        m_model->keyFieldController = new QLineEdit; // starts empty: no stored key is ever put in

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    m_titleLabel = new TsLabel(this);
    header->addWidget(m_titleLabel, 1);
    m_badge = new StatusBadge(this);
    header->addWidget(m_badge);
    column->addLayout(header);

    QPointer<ApiKeyCard> self(this);
    m_field = new KeyField(
        m_model->keyFieldController,
        [self] {
            // The callback belongs to the field, so it checks that the card still exists before it
            // touches the model.
            if (!self)
                return;
            self->m_model->apiKeyFieldVisibility = !self->m_model->apiKeyFieldVisibility;
            self->refresh();
        },
        this);
    m_field->setFixedHeight(44);
    column->addWidget(m_field);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(16);
    m_save = makePill(TsLocalizations::of(this).getText(QStringLiteral("vkkibn1q")), this);
    m_revoke = makePill(TsLocalizations::of(this).getText(QStringLiteral("d3lkjq0x")), this);
    connectGuardedPress(
        m_save, &TapArea::clicked, [this] { return saveKey(); }, QStringLiteral("Save Key"));
    connectGuardedPress(
        m_revoke, &TapArea::clicked, [this] { return revokeKey(); }, QStringLiteral("Revoke Key"));
    pills->addWidget(m_save);
    pills->addWidget(m_revoke);
    pills->addStretch(1);
    column->addLayout(pills);

    // The badge follows every notified change of the session key.
    connect(&TsAppState::instance(), &TsAppState::changed, this,
            [this] { scheduleRefresh(this, [this] { refresh(); }); });
    // Both calls use the labels, badge, field and pills without null checks, so they come after
    // all of these are built.
    applyLook();
    refresh();
}

ApiKeyCard::~ApiKeyCard()
{
    // A model handed in by the page keeps its input (and the typed key) for the next showing.
    if (!m_model.owns() && m_model && m_model->keyFieldController) {
        // Taken out of the widget tree here because QWidget's destructor, which runs next, deletes
        // whatever children are left.
        m_model->keyFieldController->hide();
        m_model->keyFieldController->setParent(nullptr);
    }
}

void ApiKeyCard::setParameters(const QString &hint, const QString &status, const QString &title)
{
    m_hint = hint;
    m_status = status;
    m_title = title;
    refresh();
}

QString ApiKeyCard::titleText() const
{
    return m_titleLabel->text();
}

QString ApiKeyCard::badgeText() const
{
    return m_badge->text();
}

bool ApiKeyCard::badgeShowsKey() const
{
    return m_badge->success();
}

void ApiKeyCard::refresh()
{
    if (!m_model || !m_field->input())
        return; // the owner released the model first
    m_titleLabel->setText(valueOrDefault(m_title, QStringLiteral("AI Provider")));
    // The word comes from the status handed in and the colour from the session key in the app
    // state, so either can change without the other.
    m_badge->set(valueOrDefault(m_status, QStringLiteral("active")), hasSessionKey(TsAppState::instance().sessionKey));
    // The model's flag says that the key is readable, the field's that it is hidden, hence the
    // negation.
    m_field->setObscured(!m_model->apiKeyFieldVisibility);
    m_field->input()->setPlaceholderText(valueOrDefault(m_hint, kSampleHint));
    // Taken from the label and not from m_title, so that the fallback title is announced as well.
    m_field->input()->setAccessibleName(m_titleLabel->text());
}

void ApiKeyCard::applyLook()
{
    // The texts are looked up again on each call, so the pills and their accessible names take on
    // the language then in force.
    const TsLocalizations texts = TsLocalizations::of(this);
    // The cast is unchecked and relies on makePill having put a NewSession into the area.
    static_cast<NewSession *>(m_save->content())->setText(texts.getText(QStringLiteral("vkkibn1q")));
    static_cast<NewSession *>(m_revoke->content())->setText(texts.getText(QStringLiteral("d3lkjq0x")));
    m_save->setAccessibleName(texts.getText(QStringLiteral("vkkibn1q")));
    m_revoke->setAccessibleName(texts.getText(QStringLiteral("d3lkjq0x")));
    const TesselTheme &theme = TesselTheme::of(this);
    TextStyleHelper::override(theme.titleMedium(), {.color = theme.primaryText()}).applyTo(m_titleLabel);
    theme.labelMedium().applyTo(m_badge);
    m_field->setBorderColors(theme.alternate(), theme.primary());
    update();
}

QCoro::Task<void> ApiKeyCard::saveKey()
{
    // The card, its model and its window can each go away during the call, and separately, so each
    // has its own guarded pointer and is tested on its own afterwards.
    const QPointer<ApiKeyCard> self(this);
    const QPointer<ApiKeyCardModel> model(m_model.get());
    const QPointer<QWidget> window(this->window());
    // Copied before the await, so typing during the call does not change what is sent. Without a
    // model or an input the text is empty, and the call is still made.
    const QString typed = model && model->keyFieldController ? model->keyFieldController->text() : QString();
    const QString answer = co_await callSetCompanyProvisioningKey(typed);
    // The answer is stored even when the card is gone, since a model handed in by the page can
    // outlive it.
    if (model)
        model->saveKeyResult = answer;
    // An empty answer counts as success and brings the fixed message; any other answer is shown as
    // it came. The notice needs only the window, so it appears even if the card has closed.
    if (window)
        showNoticeSnackBar(window, answer.isEmpty() ? QStringLiteral("OpenRouter Management key updated.") : answer,
                           4000);
    // The field keeps its text.
    if (self)
        self->refresh();
}

QCoro::Task<void> ApiKeyCard::revokeKey()
{
    // A card given no callback ignores the press.
    if (!m_onRevoke)
        co_return;
    // The local copy lives in the coroutine's frame. If the revocation leads to the card's
    // destruction, m_onRevoke goes with it, but the function being run and its captures stay alive
    // until it finishes.
    const std::function<QCoro::Task<void>()> onRevoke = m_onRevoke;
    co_await onRevoke();
}

void ApiKeyCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
}

void ApiKeyCard::paintEvent(QPaintEvent *)
{
    paintCardFrame(this);
}
