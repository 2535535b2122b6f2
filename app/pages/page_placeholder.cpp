#include "page_placeholder.h"

#include "tessel/tessel_theme.h"
#include "tessel/ts_appearance.h"

#include <QLabel>
#include <QVBoxLayout>

PagePlaceholder::PagePlaceholder(const QString &routeName, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(routeName, this))
{
    setAutoFillBackground(true);
    m_title->setObjectName(QStringLiteral("routeName"));
    m_title->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    if (TsAppearance *appearance = TsAppearance::instance())
        connect(appearance, &TsAppearance::themeModeChanged, this, &PagePlaceholder::applyTheme);
    applyTheme();
}

QString PagePlaceholder::routeName() const
{
    return m_title->text();
}

void PagePlaceholder::applyTheme()
{
    const TesselTheme &theme = TesselTheme::of(this);
    QPalette background = palette();
    background.setColor(QPalette::Window, theme.primaryBackground());
    setPalette(background);
    theme.headlineMedium().applyTo(m_title);
}
