/*
 * Builds the bar once and fills it along two separate paths: readName() puts the signed-in user's
 * initials into the badge, and applyLook() sets the texts, fonts and colours from the theme and
 * the translations. The constructor runs both last, when the child widgets exist. After that,
 * readName() runs again on each userRecord signal, so a changed display name reaches the badge
 * without a rebuild.
 */
#include "payment_header.h"

#include "auth/auth_util.h"
#include "components/app_icon/app_icon.h"
#include "components/initials_badge/initials_badge.h"
#include "components/tap_area/tap_area.h"
#include "custom_code/functions/get_initials.h"
#include "pages/multi_prompt_workspace/workspace_sidebar.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/nav/nav.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// m_initials must stay declared before m_avatar in the class: members are initialised in
// declaration order, and the tap area is handed the badge.
PaymentHeader::PaymentHeader(QWidget *parent)
    : QWidget(parent)
    , m_appIcon(createAppIconButton(this))
    , m_name(new TsLabel(this))
    , m_workspaceLink(new QPushButton(this))
    , m_initials(new InitialsBadge(40))
    , m_avatar(new TapArea(m_initials, this))
    , m_line(new QWidget(this))
{
    setObjectName(QStringLiteral("PaymentHeader"));
    m_workspaceLink->setFlat(true);
    m_workspaceLink->setCursor(Qt::PointingHandCursor);
    m_line->setFixedHeight(1);
    // A plain QWidget paints its palette's Window colour only with this set; applyLook() supplies
    // the colour.
    m_line->setAutoFillBackground(true);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(10);
    row->addWidget(m_appIcon);
    row->addWidget(m_name);
    row->addStretch(1);
    row->addWidget(m_workspaceLink);
    row->addSpacing(8);
    row->addWidget(m_avatar);
    // The outer column has no margins, so the line spans the full width while the row above keeps
    // its 20-pixel insets.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(m_line);

    connect(m_workspaceLink, &QPushButton::clicked, this,
            [this] { goNamed(this, QStringLiteral("MultiPromptWorkspace")); });
    // The press lasts while the profile shows: a second tap pushes no second profile.
    connectGuardedPress(m_avatar, &QAbstractButton::clicked, pushingPress(this, QStringLiteral("UserProfile")),
                        QStringLiteral("Open profile"));
    // The signal covers later changes only; the direct call below fills in the name known now.
    connect(&authenticatedUserStream(), &AuthenticatedUserStream::userRecord, this, &PaymentHeader::readName);
    readName();
    applyLook();
}

void PaymentHeader::readName()
{
    m_initials->setText(getInitials(currentUserDisplayName()));
}

QAbstractButton *PaymentHeader::workspaceLink() const
{
    return m_workspaceLink;
}

void PaymentHeader::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    m_name->setText(texts.getText(QStringLiteral("khne0l5n")));
    TextStyleHelper::override(theme.headlineSmall(), {.fontWeight = QFont::Black}).applyTo(m_name);
    m_workspaceLink->setText(texts.getText(QStringLiteral("lb6hzyaw")));
    // Taken from the button's text, so it has to follow setText().
    m_workspaceLink->setAccessibleName(m_workspaceLink->text());
    m_avatar->setAccessibleName(texts.getText(QStringLiteral("ge2k6p20")));
    m_workspaceLink->setFont(TextStyleHelper::override(theme.titleSmall(), {.fontWeight = QFont::DemiBold}).font);
    // HexArgb keeps the colour's alpha in the style sheet: opaque black becomes #ff000000.
    m_workspaceLink->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; }").arg(theme.primaryText().name(QColor::HexArgb)));
    QPalette line = m_line->palette();
    line.setColor(QPalette::Window, theme.alternate());
    m_line->setPalette(line);
    m_initials->setLook(theme.accent4(),
                        TextStyleHelper::override(theme.titleMedium(), {.fontWeight = QFont::Bold}).font);
}
