/*
 * Builds the two-half page that the sign-in pages stand on and stacks their content in one column.
 * Texts go through keepText, which stores a closure that looks its key up again; applyLook runs
 * these closures and then renews fonts and colours, so nothing has to be rebuilt. Widgets made by
 * the add functions start without a parent and are adopted through the column's layout. The
 * panel's visibility follows the width on resize and on show, and the focus for the first field
 * waits for the first show.
 */
#include "orvane_auth_flow/auth_frame/auth_frame.h"

#include "components/app_icon/app_icon.h"
#include "orvane_auth_flow/auth_frame/auth_frame_colors.h"
#include "orvane_auth_flow/auth_frame/auth_text_field.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/nav/nav.h"
#include "tessel/page_scroller.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// About 30 degrees; its sign in authCardEffects decides which way the card turns in.
constexpr double kTiltRadians = 0.524;
constexpr int kEffectMs = 400;

// Blue at the start edge fading into the page's background at the end edge.
class GradientPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // In a right-to-left layout the gradient runs backwards, so the blue stays at the start
        // edge: a panel 600 wide goes from x = 600 to 0 instead of from 0 to 600.
        const bool rtl = isRightToLeft();
        QLinearGradient gradient(rtl ? width() : 0, 0, rtl ? 0 : width(), 0);
        gradient.setColorAt(0, authButtonBlue());
        gradient.setColorAt(1, TesselTheme::of(this).primaryBackground());
        painter.fillRect(rect(), gradient);
    }
};

// The application's mark: a rounded blue square with the initial, drawn 40 x 40.
class Logo : public QWidget
{
public:
    explicit Logo(QWidget *parent) : QWidget(parent) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The application logo, cropped to fill, corners rounded 8.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        // The clip affects only what is painted after it, so it has to be set before the pixmap is
        // drawn.
        painter.setClipPath(clip);
        painter.drawPixmap(rect(), appIconPixmap(width(), devicePixelRatioF()));
    }
};

// A 1-pixel line across the middle of its height, painted by the divider itself: a
// line drawn by a child widget in a layout of its own stayed off the screen under the
// card's page-load effect.
class DividerLine : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Integer division picks the row: at a height of 20, (20 - 1) / 2 is 9, which leaves 9
        // rows above the line and 10 below.
        painter.fillRect(QRect(0, (height() - 1) / 2, width(), 1), TesselTheme::of(this).alternate());
    }
};

// A line that reacts to a press as a whole, without hover or highlight.
class LinkLine : public TsLabel
{
public:
    LinkLine(AsyncPressHandler onPressed, QString what, QWidget *parent)
        : TsLabel(parent, TsLabel::OwnMarkup)
        , m_onPressed(std::move(onPressed))
        , m_what(std::move(what))
    {
        setCursor(Qt::PointingHandCursor);
        // The line can be reached with the Tab key, but a click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must still lie inside the line, so dragging off before letting go cancels
        // the press.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            press();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Only Space counts as a press; other keys go on to the base class so that their usual
        // handling is kept.
        if (event->key() == Qt::Key_Space)
            press();
        else
            TsLabel::keyPressEvent(event);
    }

private:
    // Mouse and keyboard both end here, so they share the same guard and the same handler.
    void press() { startGuardedPress(this, m_onPressed, {}, m_what); }

    AsyncPressHandler m_onPressed;
    QString m_what;
};

QString styledSpan(const QString &text, const TsTextStyle &style, std::optional<QColor> color = {}, int pixelSize = 0,
                   int weight = 0)
{
    // A zero size or weight, or no colour, falls back to the style's own value. The text is
    // escaped because the label renders markup, and it is filled in by the last arg call, so a
    // percent sign with a digit in a translation is not taken for a placeholder.
    return QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px; font-weight:%3; color:%4\">%5</span>")
        .arg(style.font.family())
        .arg(pixelSize ? pixelSize : style.font.pixelSize())
        .arg(weight ? weight : style.font.weight())
        .arg(color.value_or(style.color).name(), text.toHtmlEscaped());
}

} // namespace

QList<AnimationEffect> authCardEffects(AuthFrame::CardEntrance entrance)
{
    QList<AnimationEffect> effects;
    auto eased = [](AnimationEffect effect) {
        effect.curve = QEasingCurve::InOutCubic;
        return effect;
    };
    // The card stays unseen for its first millisecond; the fade from 0 covers that.
    effects.append(eased(AnimationEffect::fade(0, 1, 0, kEffectMs)));
    // All effects share one timing and one curve, so they read as a single movement. CreateAccount
    // and LogIn differ only in the sign of the tilt; Slide leaves the scale alone and instead
    // shifts the card from 70 off its place horizontally.
    switch (entrance) {
    case AuthFrame::CardEntrance::CreateAccount:
        effects.append(eased(AnimationEffect::scale(0.9, 1, 0, kEffectMs)));
        effects.append(eased(AnimationEffect::tilt({0, kTiltRadians}, {0, 0}, 0, kEffectMs)));
        break;
    case AuthFrame::CardEntrance::LogIn:
        effects.append(eased(AnimationEffect::scale(0.9, 1, 0, kEffectMs)));
        effects.append(eased(AnimationEffect::tilt({0, -kTiltRadians}, {0, 0}, 0, kEffectMs)));
        break;
    case AuthFrame::CardEntrance::Slide:
        effects.append(eased(AnimationEffect::tilt({0, kTiltRadians}, {0, 0}, 0, kEffectMs)));
        effects.append(eased(AnimationEffect::move({70, 0}, {0, 0}, 0, kEffectMs)));
        break;
    }
    return effects;
}

// Works from the inside out: content, scroller, animation wrapper, half, then the row with the
// panel. The caller's cardAnimation is changed in place. The column exists once this returns, so
// the page can add to it right away.
AuthFrame::AuthFrame(const QString &captionKey, CardEntrance entrance, AnimationInfo &cardAnimation, QWidget *parent)
    : QWidget(parent)
    , m_panel(new GradientPanel(this))
{
    // Makes the frame paint the Window colour that applyLook puts in its palette; a plain child
    // widget would otherwise leave its background unpainted.
    setAutoFillBackground(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("authCardContent"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(24, 0, 24, 24);
    contentLayout->setSpacing(0);
    // Pairs with the equal stretch after the last layout: together they share the spare height and
    // centre the content vertically.
    contentLayout->addStretch(1);

    auto *header = new QWidget(content);
    header->setFixedHeight(140);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(5);
    headerRow->addWidget(new Logo(header));
    m_caption = new TsLabel(header);
    m_caption->setObjectName(QStringLiteral("brandCaption"));
    keepText(m_caption, [this, caption = m_caption, captionKey] { caption->setText(text(captionKey)); });
    headerRow->addWidget(m_caption);
    headerRow->addStretch(1);
    contentLayout->addWidget(header);

    m_column = new QVBoxLayout;
    m_column->setSpacing(16);
    contentLayout->addLayout(m_column);
    // Kept apart from the column, so its content is set off by this 12-pixel margin and not by the
    // column's spacing of 16.
    m_belowColumn = new QVBoxLayout;
    m_belowColumn->setContentsMargins(0, 12, 0, 0);
    contentLayout->addLayout(m_belowColumn);
    contentLayout->addStretch(1);

    auto *scroll = new PageScroller(content);
    scroll->setObjectName(QStringLiteral("authCard"));
    scroll->setMaximumWidth(kCardMaxWidth);
    scroll->viewport()->setAutoFillBackground(false);
    // A Qt scroll area turns auto-fill on for the widget it takes, so this comes after the
    // scroller has its content. With content and viewport both unfilled, the frame's colour shows
    // through.
    content->setAutoFillBackground(false);
    m_card = scroll;

    // Must be set before animateOnPageLoad receives the animation. The entrance is captured by
    // value, as the parameter is gone once the constructor ends.
    cardAnimation.effectsBuilder = [entrance] { return authCardEffects(entrance); };
    QWidget *animatedCard = animateOnPageLoad(scroll, cardAnimation);
    // The limit is repeated here because this is the widget that lies in the half's layout;
    // without it the large stretch factor would spread it over nearly the whole half.
    animatedCard->setMaximumWidth(kCardMaxWidth);

    auto *half = new QWidget(this);
    auto *halfLayout = new QHBoxLayout(half);
    halfLayout->setContentsMargins(0, 0, 0, 0);
    // As wide as the half allows up to the card's limit, centred.
    halfLayout->addStretch(1);
    // The factor of 1000 against 1 and 1 gives the card nearly all the width until it meets its
    // maximum. In a half 500 wide it gets about 499; in one 900 wide it stops at 570 and the two
    // stretches take 165 each.
    halfLayout->addWidget(animatedCard, 1000);
    halfLayout->addStretch(1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Equal factors split the page in two. A hidden panel takes no space in the layout, so on a
    // narrow page the card's half gets the full width.
    row->addWidget(m_panel, 1);
    row->addWidget(half, 1);

    // Comes last because it uses the caption and the panel.
    applyLook();
}

QString AuthFrame::text(const QString &key) const
{
    return TsLocalizations::of(this).getText(key);
}

// Shows the text at once and keeps the closure for later. The closure holds a raw pointer to its
// widget, which is why the widget is stored beside it in a QPointer: applyLook skips the entry
// once the widget is gone. A closure should therefore touch no other page widget than the one it
// is registered with.
void AuthFrame::keepText(QWidget *widget, const std::function<void()> &show)
{
    m_texts.append({widget, show});
    show();
}

QLabel *AuthFrame::addTitle(const QString &key)
{
    auto *label = new TsLabel;
    // applyLook recognises titles by this name, so it has to be set before applyLook runs; under
    // another name the label would get the smaller text style of the other labels.
    label->setObjectName(QStringLiteral("authTitle"));
    label->setWordWrap(true);
    keepText(label, [this, label, key] { label->setText(text(key)); });
    m_column->addWidget(label);
    m_labels.append(label);
    applyLook();
    return label;
}

QLabel *AuthFrame::addSubtitle(const QString &key)
{
    QLabel *label = addText(key);
    // Only the name differs from a plain text; applyLook treats both alike.
    label->setObjectName(QStringLiteral("authSubtitle"));
    return label;
}

QLabel *AuthFrame::addText(const QString &key)
{
    auto *label = new TsLabel;
    label->setObjectName(QStringLiteral("authText"));
    label->setWordWrap(true);
    keepText(label, [this, label, key] { label->setText(text(key)); });
    m_column->addWidget(label);
    m_labels.append(label);
    applyLook();
    return label;
}

AuthTextField *AuthFrame::addTextField(const QString &labelKey, QLineEdit *input)
{
    // The label starts empty and is filled by keepText straight away, so its wording has a single
    // source. The field takes the input over as its child.
    auto *field = new AuthTextField(QString(), input, false, {});
    keepText(field, [this, field, labelKey] { field->setLabel(text(labelKey)); });
    m_column->addWidget(field);
    return field;
}

AuthTextField *AuthFrame::addPasswordField(const QString &labelKey, QLineEdit *input,
                                           std::function<void()> onToggleVisibility)
{
    auto *field = new AuthTextField(QString(), input, true, std::move(onToggleVisibility));
    keepText(field, [this, field, labelKey] { field->setLabel(text(labelKey)); });
    m_column->addWidget(field);
    return field;
}

TsButton *AuthFrame::addButton(const QString &key, AsyncPressHandler onPressed, bool secondary)
{
    const TesselTheme &theme = TesselTheme::of(this);
    TsButtonOptions options;
    options.textStyle = theme.titleSmall();
    options.textStyle.color = Qt::white;
    options.elevation = 3;
    options.width = 200;
    options.height = 44;
    options.borderRadius = 12;
    QColor fill = authButtonBlue();
    if (secondary)
        fill.setAlpha(111);
    options.color = fill;
    options.borderSide = QPen(secondary ? authButtonBlue() : QColor(Qt::transparent), 1);
    auto *button = new TsButton(QString(), std::move(onPressed), options);
    keepText(button, [this, button, key] {
        button->setText(text(key));
        // Set together with the text, so that screen readers follow a switch of language too.
        button->setAccessibleName(button->text());
    });
    // The alignment keeps the button at its own width instead of stretching it, and in a
    // right-to-left layout the trailing side is the left.
    m_column->addWidget(button, 0, Qt::AlignTrailing);
    return button;
}

QWidget *AuthFrame::addLink(const QString &leadKey, const QString &linkKey, const QString &routeName, bool belowColumn)
{
    TransitionInfo instant;
    instant.hasTransition = true;
    instant.durationMs = 0;
    const QVariantMap extra{{TransitionInfo::transitionInfoKey(), QVariant::fromValue(instant)}};
    // The press lasts while the page it opened shows: a second tap opens no second page.
    auto *line = new LinkLine(pushingPress(this, routeName, extra), QStringLiteral("Link to ") + routeName, nullptr);
    keepText(line, [this, line, leadKey, linkKey] {
        // The theme is read inside the closure because fonts and colours are written into the
        // markup; running the closure again is what brings the line up to date. The link words
        // keep only the family of bodyMedium, while size, weight and colour are overridden.
        const TesselTheme &theme = TesselTheme::of(this);
        line->setText(styledSpan(text(leadKey), theme.labelLarge())
                      + styledSpan(text(linkKey), theme.bodyMedium(), authButtonBlue(), 16, 600));
        // Built from the plain texts, so that no markup ends up in the accessible name.
        line->setAccessibleName(text(leadKey) + text(linkKey));
    });
    (belowColumn ? m_belowColumn : m_column)->addWidget(line, 0, Qt::AlignHCenter);
    return line;
}

void AuthFrame::addDivider()
{
    auto *divider = new DividerLine;
    divider->setObjectName(QStringLiteral("authDivider"));
    divider->setFixedHeight(20);
    m_column->addWidget(divider);
}

void AuthFrame::addWidget(QWidget *widget, Qt::Alignment alignment)
{
    // Without an alignment the widget may fill the column's width; with one it keeps to its
    // preferred size.
    m_column->addWidget(widget, 0, alignment);
}

void AuthFrame::focusOnOpen(QWidget *field)
{
    // Only remembered until showEvent uses it; a second call before that replaces the first.
    m_firstField = field;
}

void AuthFrame::mousePressEvent(QMouseEvent *event)
{
    // Presses that no child has accepted arrive here, so a click beside the fields ends the
    // editing. focusWidget() is null when nothing in the frame has had the focus.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

void AuthFrame::resizeEvent(QResizeEvent *event)
{
    m_panel->setVisible(width() >= kPanelMinWindowWidth);
    QWidget::resizeEvent(event);
}

void AuthFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Checked here as well, so that the first appearance does not depend on an earlier resize
    // event. The limit is inclusive: 767 shows the panel, 766 hides it.
    m_panel->setVisible(width() >= kPanelMinWindowWidth);
    if (m_firstField) {
        const QPointer<QWidget> field = m_firstField;
        // Cleared at once, so only the first show moves the focus and a later return to the page
        // leaves it where it was. The zero timer waits until the show has been dealt with, and
        // having the field as its context drops the call if the field is destroyed first.
        m_firstField.clear();
        QTimer::singleShot(0, field, [field] {
            if (field)
                field->setFocus(Qt::OtherFocusReason);
        });
    }
}

void AuthFrame::applyLook()
{
    // Runs again after each title or text is added, so the stored closures must give the same
    // result however often they are called.
    for (const auto &[widget, show] : std::as_const(m_texts)) {
        if (widget)
            show();
    }
    const TesselTheme &theme = TesselTheme::of(this);
    // Starts from the current palette, so that only the Window role changes.
    QPalette background = palette();
    background.setColor(QPalette::Window, theme.primaryBackground());
    setPalette(background);
    theme.displaySmall().applyTo(m_caption);
    for (const QPointer<QLabel> &label : std::as_const(m_labels)) {
        if (!label)
            continue;
        if (label->objectName() == QLatin1String("authTitle"))
            theme.displaySmall().applyTo(label);
        else
            theme.labelLarge().applyTo(label);
    }
    // The panel reads the theme while painting, so a repaint is all it needs.
    m_panel->update();
}
