/*
 * Shows a check icon beside a wrapping text and hides the handling of right-to-left layouts from
 * callers. setText adds the direction mark and text() takes it off again, so callers get back
 * plain text, while applyLook redraws the icon and font from the current theme.
 */
#include "feature_item.h"

#include "tessel/tessel_theme.h"
#include "tessel/ts_icons.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>

FeatureItem::FeatureItem(FeatureItemModel *provided, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<FeatureItemModel>(this, provided))
    , m_icon(new TsLabel(this))
    , m_text(new TsLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    m_text->setWordWrap(true);
    setText(text);
    applyLook();
}

namespace {

// Starts a right-to-left line with a right-to-left mark, so a text that opens with a
// Latin word ("Veilguard ...") still reads and aligns from the right.
const QChar kRightToLeftMark(0x200F);

} // namespace

// The layout direction is read at this moment, so after a change of direction the text must be set
// again. An empty text is replaced, and text() then returns "All 16 AIs", not an empty string.
void FeatureItem::setText(const QString &text)
{
    const QString shown = text.isEmpty() ? QStringLiteral("All 16 AIs") : text;
    m_text->setText(isRightToLeft() ? kRightToLeftMark + shown : shown);
}

QString FeatureItem::text() const
{
    QString shown = m_text->text();
    if (shown.startsWith(kRightToLeftMark))
        shown.remove(0, 1);
    return shown;
}

void FeatureItem::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    // The icon is a pixmap with the theme's colour painted in, so a theme change needs a new one.
    m_icon->setPixmap(glyphPixmap({TsGlyph::CheckCircle, 18, theme.secondary()}, false, devicePixelRatioF()));
    TextStyleHelper::override(theme.bodyMedium(), {.color = theme.primaryText(), .lineHeight = 1.4}).applyTo(m_text);
}
