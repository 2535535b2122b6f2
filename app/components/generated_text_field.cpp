/*
 * Builds a one-line text input from a painted box and an optional label, icon, caption and length
 * counter. The QLineEdit is reached through the model: the constructor takes it from there or
 * creates it, and the destructor hands it back without a parent when the model came from outside.
 * Which parts exist is settled in the constructor, while applyLook() fills in what depends on the
 * theme and can run again. Parts that were not asked for stay null, so later methods test the
 * pointer first.
 */
#include "generated_text_field.h"

#include "tessel/field_direction.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QValidator>
#include <cmath>

namespace {
constexpr int boxHeight = 40;
constexpr int boxInset = 8;
constexpr int partGap = 6;

// Keeps no lone half of a surrogate pair, which a length limit could cut off a
// paste.
class WholeCharactersValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Repairs the text in place instead of refusing it, so the answer is Acceptable whatever was
    // typed or pasted.
    State validate(QString &input, int &pos) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            const bool paired = c.isHighSurrogate() ? i + 1 < input.size() && input.at(i + 1).isLowSurrogate()
                : c.isLowSurrogate()                ? i > 0 && input.at(i - 1).isHighSurrogate()
                                                    : true;
            // Stepping back after a removal makes the loop look at the character that moved into
            // this index. The cursor follows only if it stood beyond the removed one: two letters
            // and a lone high half with the cursor at 3 become two letters with the cursor at 2.
            if (!paired) {
                input.remove(i, 1);
                if (pos > i)
                    --pos;
                --i;
            }
        }
        return Acceptable;
    }
};

void applyStyle(QLabel *label, TsTextStyle style, double lineHeight)
{
    style.applyTo(label);
    // Needs a font sized in pixels, since Qt reports -1 for one sized in points. Rounding up keeps
    // the line whole: 14 pixels at 1.4 give 19.6, so 20.
    label->setFixedHeight(int(std::ceil(style.font.pixelSize() * lineHeight)));
}
} // namespace

void TextFieldModelBase::dispose()
{
    // The QPointer turns null if a parent widget deleted the input first, and deleting null does
    // nothing.
    delete textController.data();
}

class GeneratedTextField::Box : public QWidget
{
public:
    using QWidget::QWidget;
    BoxLook look;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), look.fill);
        if (look.borderWidth > 0) {
            // A pen is centred on its path, so the path moves in by half the width to keep the
            // stroke inside the widget: 0.5 on each side for a width of 1.
            const qreal half = look.borderWidth / 2.0;
            painter.setPen(QPen(look.border, look.borderWidth));
            painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
        }
    }
};

GeneratedTextField::BoxLook GeneratedTextField::boxLook(const TesselTheme &theme, const QString &variant)
{
    const QString v = valueOrDefault(variant, QStringLiteral("filled"));
    if (v == QLatin1String("filled"))
        return {theme.secondaryBackground(), Qt::transparent, 1};
    if (v == QLatin1String("ghost"))
        return {Qt::transparent, Qt::transparent, 0};
    return {Qt::transparent, theme.alternate(), 1};
}

GeneratedTextField::GeneratedTextField(TextFieldModelBase *provided, GeneratedTextFieldParams params, QWidget *parent)
    : QWidget(parent)
    , m_params(std::move(params))
    , m_model(createModel<TextFieldModelBase>(this, provided))
    , m_box(new Box(this))
{
    // An input kept from an earlier showing wins over initialValue, so the user's text is not
    // reset.
    if (!m_model->textController) {
        auto *input = new QLineEdit;
        input->setText(m_params.initialValue);
        m_model->textController = input;
    }
    m_input = m_model->textController;
    m_input->setFrame(false);
    emptyFieldFollowsInterface(m_input);
    m_input->setAccessibleName(valueOrDefault(m_params.label, m_params.placeholder));
    m_input->setPlaceholderText(m_params.placeholder);
    // The limit counts UTF-16 units, so a character outside the basic plane takes two and can be
    // split by it. Setting it also cuts text the input already holds.
    if (m_params.maxLength) {
        m_input->setMaxLength(*m_params.maxLength);
        m_input->setValidator(new WholeCharactersValidator(m_input));
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(partGap);
    if (m_params.showLabel) {
        m_label = new TsLabel(m_params.label, this);
        column->addWidget(m_label);
    }
    m_box->setFixedHeight(boxHeight);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(boxInset, boxInset, boxInset, boxInset);
    row->setSpacing(boxInset);
    if (!m_params.leadingIcon.isNull()) {
        m_icon = new TsLabel(m_box);
        m_icon->setFixedSize(m_params.leadingIcon.size, m_params.leadingIcon.size);
        row->addWidget(m_icon);
    }
    // Adding the input to the row makes it a child of the box. A reused input was hidden
    // explicitly by the destructor, and Qt does not show such a child along with its parent, hence
    // the show().
    row->addWidget(m_input, 1);
    m_input->show();
    column->addWidget(m_box);
    if (m_params.showCaption) {
        m_caption = new TsLabel(m_params.caption, this);
        column->addWidget(m_caption);
    }
    if (m_params.maxLength) {
        m_counter = new TsLabel(this);
        m_counter->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        column->addWidget(m_counter);
        // With this as the context, the connection ends with the widget even when the input lives
        // on.
        connect(m_input, &QLineEdit::textChanged, this, &GeneratedTextField::updateCounter);
    }
    applyLook();
}

GeneratedTextField::~GeneratedTextField()
{
    // A model handed in by the parent keeps its input (and text) for the next
    // showing.
    if (!m_model.owns() && m_model && m_model->textController) {
        // This has to happen before QWidget's destructor runs, which deletes the remaining
        // children and would take the input along.
        m_model->textController->hide();
        m_model->textController->setParent(nullptr);
    }
}

// Adds no part that was left out at construction, but a label that isn't shown still becomes the
// input's accessible name.
void GeneratedTextField::setTexts(const QString &label, const QString &caption, const QString &placeholder)
{
    m_params.label = label;
    m_params.caption = caption;
    m_params.placeholder = placeholder;
    if (m_label)
        m_label->setText(label);
    if (m_caption)
        m_caption->setText(caption);
    m_input->setPlaceholderText(placeholder);
    m_input->setAccessibleName(valueOrDefault(label, placeholder));
}

// The icon is stored so that the next applyLook() draws the same one. Its label exists only if the
// constructor got an icon, and keeps that icon's size.
void GeneratedTextField::setLeadingIcon(const TsIcon &icon)
{
    m_params.leadingIcon = icon;
    if (m_icon)
        m_icon->setPixmap(glyphPixmap(icon, isRightToLeft(), devicePixelRatioF()));
}

void GeneratedTextField::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const double fieldLineHeight = m_params.inputLineHeight;
    if (m_label) {
        TsTextStyle style = theme.labelMedium();
        style.color = theme.primaryText();
        applyStyle(m_label, style, m_params.labelLineHeight);
    }
    if (m_caption) {
        TsTextStyle style = theme.bodySmall();
        style.color = theme.secondaryText();
        applyStyle(m_caption, style, m_params.captionLineHeight);
    }
    if (m_counter) {
        TsTextStyle style = theme.bodySmall();
        style.color = theme.secondaryText();
        applyStyle(m_counter, style, 1.4);
        updateCounter();
    }
    if (m_icon)
        m_icon->setPixmap(glyphPixmap(m_params.leadingIcon, isRightToLeft(), devicePixelRatioF()));
    TsTextStyle inputStyle = theme.bodyMedium();
    m_input->setFont(inputStyle.font);
    // The box leaves 40 - 2 * 8 = 24 for the input. A 14 pixel font at 1.4 asks for 20 and gets
    // it; at 2.0 it would ask for 28 and be held to 24.
    m_input->setMinimumHeight(
        std::min(boxHeight - 2 * boxInset, int(std::ceil(inputStyle.font.pixelSize() * fieldLineHeight))));
    QPalette palette = m_input->palette();
    // A transparent base lets the fill painted by the box show behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.primaryText());
    palette.setColor(QPalette::PlaceholderText, theme.accent3());
    m_input->setPalette(palette);
    m_input->setAutoFillBackground(false);
    m_box->look = boxLook(theme, m_params.variant);
    m_box->update();
}

QString GeneratedTextField::labelText() const
{
    return m_label ? m_label->text() : QString();
}

QString GeneratedTextField::counterText() const
{
    return m_counter ? m_counter->text() : QString();
}

GeneratedTextField::BoxLook GeneratedTextField::currentBoxLook() const
{
    return m_box->look;
}

void GeneratedTextField::updateCounter()
{
    // Counts in the same UTF-16 units as the limit, so both agree: five plain letters under a
    // limit of 20 read "5/20".
    if (m_counter && m_params.maxLength)
        m_counter->setText(QStringLiteral("%1/%2").arg(m_input->text().size()).arg(*m_params.maxLength));
}
