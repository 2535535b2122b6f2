/*
 * Shows a route name centred on the theme's background; the label is the only place the name is
 * kept, and routeName reads it back from there.
 */
#include "page_placeholder.h"

#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"

#include <QLabel>
#include <QVBoxLayout>

PagePlaceholder::PagePlaceholder(const QString &routeName, QWidget *parent)
    : QWidget(parent)
    , m_title(new TsLabel(routeName, this))
{
    setAutoFillBackground(true);
    m_title->setObjectName(QStringLiteral("routeName"));
    m_title->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    // Comes after the label is set up, since applyLook gives it the headline style.
    applyLook();
}

QString PagePlaceholder::routeName() const
{
    return m_title->text();
}

void PagePlaceholder::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    QPalette background = palette();
    background.setColor(QPalette::Window, theme.primaryBackground());
    setPalette(background);
    theme.headlineMedium().applyTo(m_title);
}
