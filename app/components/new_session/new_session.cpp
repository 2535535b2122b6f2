/*
 * Draws one centred line of white text on a plain blue box of fixed height. Measuring and painting
 * both go through shownText(), so the width also fits the fallback text.
 */
#include "components/new_session/new_session.h"

#include "tessel/tessel_theme.h"

#include <QPainter>

namespace {
constexpr int kHeight = 35;
constexpr int kPadding = 12;
} // namespace

NewSession::NewSession(QString text, QWidget *parent) : NewSession(nullptr, std::move(text), parent)
{
}

NewSession::NewSession(NewSessionModel *model, QString text, QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<NewSessionModel>(this, model))
    , m_text(std::move(text))
{
    setFixedHeight(kHeight);
    // Maximum makes the size hint the upper limit: a layout does not stretch the box beyond its
    // text, but may make it narrower.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void NewSession::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

QString NewSession::shownText() const
{
    return m_text.isEmpty() ? QStringLiteral("New Session") : m_text;
}

QSize NewSession::sizeHint() const
{
    const QFont font = TesselTheme::of(this).labelMedium().font;
    return {QFontMetrics(font).horizontalAdvance(shownText()) + 2 * kPadding, kHeight};
}

void NewSession::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), TesselTheme::brandBlue());
    const TsTextStyle style = TesselTheme::of(this).labelMedium();
    painter.setFont(style.font);
    painter.setPen(Qt::white);
    // The text is not shortened with an ellipsis; when the box is too narrow, the clip cuts it at
    // the paddings.
    painter.setClipRect(rect().adjusted(kPadding, 0, -kPadding, 0));
    painter.drawText(rect().adjusted(kPadding, 0, -kPadding, 0), Qt::AlignCenter | Qt::TextSingleLine, shownText());
}
