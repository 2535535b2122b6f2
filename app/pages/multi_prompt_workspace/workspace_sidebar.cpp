/*
 * Builds a vertical strip of buttons around the projects panel and turns clicks into navigation or
 * a signal. The history and account buttons open their routes themselves, but the menu button only
 * emits menuTapped: the width changes when setExpanded is called. The constructor creates the
 * widgets first, then starts narrow and calls applyLook, which needs them to set colours, fonts
 * and translated names.
 */
#include "pages/multi_prompt_workspace/workspace_sidebar.h"

#include "components/app_icon/app_icon.h"
#include "components/theme_toggle/theme_toggle.h"
#include "pages/multi_prompt_workspace/projects_panel.h"
#include "tessel/internationalization.h"
#include "tessel/nav/nav.h"
#include "tessel/tessel_theme.h"

#include <QFrame>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *iconButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Fits the narrow bar exactly: 52 less the two side margins of 8 leaves 36.
    button->setFixedSize(36, 36);
    button->setIconSize(QSize(22, 22));
    return button;
}

// A head and shoulders, drawn so that no emoji font is needed.
QIcon personIcon(const QColor &colour)
{
    // Twice the button's icon size of 22, so there is detail to spare on screens with a higher
    // pixel ratio.
    QPixmap pixmap(44, 44);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 3.5));
    painter.drawEllipse(QRectF(14, 6, 16, 16));
    // Qt counts angles in sixteenths of a degree, so 180 * 16 draws the upper half of the ellipse,
    // the shoulders. Its rectangle reaches below the pixmap, to 57, but the drawn half ends at 27
    // + 15 = 42.
    painter.drawArc(QRectF(6, 27, 32, 30), 0, 180 * 16);
    return QIcon(pixmap);
}

} // namespace

WorkspaceSidebar::WorkspaceSidebar(QWidget *parent)
    : QWidget(parent)
    , m_appIcon(createAppIconButton(this))
    , m_menu(iconButton(QStringLiteral("menuButton"), this))
    , m_history(iconButton(QStringLiteral("historyButton"), this))
    , m_projects(new ProjectsPanel(this))
    , m_themeToggle(new ThemeToggle(this))
    , m_account(iconButton(QStringLiteral("accountButton"), this))
{
    setObjectName(QStringLiteral("workspaceSidebar"));
    setAutoFillBackground(true);
    m_menu->setText(QStringLiteral("☰"));
    m_history->setText(QStringLiteral("🕘"));
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 12, 8, 12);
    layout->setSpacing(10);
    layout->addWidget(m_appIcon, 0, Qt::AlignHCenter);
    layout->addWidget(m_menu, 0, Qt::AlignHCenter);
    layout->addWidget(divider);
    layout->addWidget(m_history, 0, Qt::AlignHCenter);
    layout->addWidget(m_projects, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(m_themeToggle, 0, Qt::AlignHCenter);
    layout->addWidget(m_account, 0, Qt::AlignHCenter);

    connect(m_menu, &QToolButton::clicked, this, &WorkspaceSidebar::menuTapped);
    connect(m_history, &QToolButton::clicked, this, [this] { goNamed(this, QStringLiteral("ChatHistory")); });
    connect(m_account, &QToolButton::clicked, this, [this] { goNamed(this, QStringLiteral("UserProfile")); });
    setExpanded(false, false);
    applyLook();
}

void WorkspaceSidebar::setExpanded(bool expanded, bool showProjects)
{
    setFixedWidth(expanded ? 240 : 52);
    // Both must hold: in the narrow bar the panel stays hidden even when showProjects is true.
    m_projects->setVisible(expanded && showProjects);
}

void WorkspaceSidebar::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    // Starts from the present palette, so roles not set here keep their colours.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme.secondaryBackground());
    colours.setColor(QPalette::ButtonText, theme.primaryText());
    setPalette(colours);
    // The cast gives the list a single element type; ThemeToggle is a button of its own class.
    for (QToolButton *button : {m_menu, m_history, m_account, static_cast<QToolButton *>(m_themeToggle)}) {
        QFont font = button->font();
        font.setPixelSize(20);
        button->setFont(font);
        button->setPalette(colours);
    }
    // The colour is painted into the picture, so a change of theme needs a new one; the signs on
    // the menu and history buttons are text and take theirs from the palette.
    m_account->setIcon(personIcon(theme.primaryText()));
    const TsLocalizations texts = TsLocalizations::of(this);
    // These buttons show only a sign or a picture, so the translated name goes both to screen
    // readers and to the tooltip.
    const std::pair<QToolButton *, QString> named[] = {{m_menu, texts.getText(QStringLiteral("eqbx1ouh"))},
                                                       {m_history, texts.getText(QStringLiteral("vtlgoyb0"))},
                                                       {m_account, texts.getText(QStringLiteral("iq632svy"))}};
    for (const auto &[button, name] : named) {
        button->setAccessibleName(name);
        button->setToolTip(name);
    }
}
