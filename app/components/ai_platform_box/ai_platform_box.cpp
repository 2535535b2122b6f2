/*
 * Paints a square tile for one platform and turns a click or key into either a switch of that
 * platform or an open model picker. The tile stores no on/off state of its own: painting and
 * toggling both read selectedPlatforms in TsAppState, so a change made elsewhere shows at the next
 * repaint. openPicker records the tile's slot in the same shared state before it builds the
 * popover, which reads the slot from there.
 */
#include "components/ai_platform_box/ai_platform_box.h"

#include "app_state.h"
#include "components/ai_platform_box/model_selector_popover.h"
#include "custom_code/actions/prompt_engine/model_catalogue.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_focus.h"

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSide = 55;
constexpr int kBadge = 15;
constexpr int kBadgeInset = 4;

QColor brandColour(const QString &platformName)
{
    static const QHash<QString, QRgb> colours{
        {"Claude", 0xFFD97757},   {"Gemini", 0xFF4285F4},  {"ChatGpt", 0xFF10A37F},  {"Grok", 0xFF111111},
        {"Perplexity", 0xFF20808D}, {"Meta", 0xFF0668E1},  {"DeepSeek", 0xFF4D6BFE}, {"Qwen", 0xFF615CED},
        {"Kimi", 0xFF1F1F3A},     {"Mistral", 0xFFFA520F}, {"MiniMax", 0xFFE2335B},  {"MiMo", 0xFFFF6900},
        {"Copilot", 0xFF0078D4},  {"GLM", 0xFF3859FF},     {"Nemotron", 0xFF76B900}, {"Cohere", 0xFF39594D}};
    // Names match exactly, case included; a name outside the table gets the fallback colour.
    return QColor::fromRgba(colours.value(platformName, 0xFF607D8B));
}

// Two letters per platform, none shared by two tiles.
QString initialsOf(const QString &platformName)
{
    static const QHash<QString, QString> initials{
        {"Claude", "Cl"},  {"Gemini", "Ge"},  {"ChatGpt", "GP"}, {"Grok", "Gk"},     {"Perplexity", "Px"}, {"Meta", "Me"},
        {"DeepSeek", "DS"}, {"Qwen", "Qw"},   {"Kimi", "Ki"},    {"Mistral", "Mi"},  {"MiniMax", "MM"},    {"MiMo", "Mo"},
        {"Copilot", "Cp"}, {"GLM", "GL"},     {"Nemotron", "Ne"}, {"Cohere", "Ch"}};
    // A name outside the table shows its own first two characters.
    return initials.value(platformName, platformName.left(2));
}

} // namespace

QPixmap platformMonogram(const QString &platformName, bool coloured, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, size, size), 8, 8);
    painter.fillPath(rounded, coloured ? brandColour(platformName) : TesselTheme::platformOff());
    QFont font = painter.font();
    // Two fifths of the side in whole pixels: the tile's 41 pixel monogram gets 82 / 5 = 16.
    font.setPixelSize(size * 2 / 5);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(coloured ? QColor(Qt::white) : TesselTheme::onPlatformOff());
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initialsOf(platformName));
    return pixmap;
}

AIPlatformBox::AIPlatformBox(int platformIndex, QString platformName, QList<QJsonObject> catalogue, QWidget *parent)
    : QWidget(parent)
    , m_platformIndex(platformIndex)
    , m_platformName(std::move(platformName))
    , m_catalogue(std::move(catalogue))
{
    setObjectName(QStringLiteral("platformTile_") + m_platformName);
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_platformName);
    setToolTip(m_platformName);
}

bool AIPlatformBox::isOn() const
{
    return TsAppState::instance().selectedPlatforms.contains(m_platformName);
}

QRect AIPlatformBox::badgeRect() const
{
    // The badge changes sides with the layout direction: its left edge is at 55 - 4 - 15 = 36 from
    // left to right and at 4 from right to left. Painting and hit testing both use this rectangle,
    // so they stay in step.
    const int x = isRightToLeft() ? kBadgeInset : width() - kBadgeInset - kBadge;
    return {x, kBadgeInset, kBadge, kBadge};
}

void AIPlatformBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(ground, TesselTheme::platformTile());
    // A margin of 7 on each side leaves 55 - 14 = 41 for the monogram.
    const int inner = kSide - 14;
    painter.drawPixmap(7, 7, platformMonogram(m_platformName, isOn(), inner));
    const QRect badge = badgeRect();
    painter.setBrush(TesselTheme::platformBadge());
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(badge, 4, 4);
    painter.setPen(QPen(TesselTheme::zeroRetention(), 2));
    // QRect's bottom is top + height - 1, hence 4 at one end and 3 at the other: with the badge at
    // y 4 to 18, the upright stroke runs from 8 to 15.
    painter.drawLine(badge.center().x(), badge.top() + 4, badge.center().x(), badge.bottom() - 3);
    painter.drawLine(badge.left() + 4, badge.center().y(), badge.right() - 3, badge.center().y());
    if (showsFocusFrame(this)) {
        painter.setPen(QPen(palette().highlight().color(), 2));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the doubled pen's reach, one pixel, so that the 2 pixel frame is not
        // cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    }
}

void AIPlatformBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The release arrives here even when the pointer has left the tile, so dragging away before
    // letting go cancels the press.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The target is 3 pixels larger than the painted badge on each side, 21 by 21, and is tested
    // first because it lies inside the tile.
    if (badgeRect().adjusted(-3, -3, 3, 3).contains(event->position().toPoint()))
        openPicker();
    else
        toggle();
}

void AIPlatformBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        toggle();
    else if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Menu)
        openPicker();
    else
        QWidget::keyPressEvent(event);
}

void AIPlatformBox::toggle()
{
    TsAppState &state = TsAppState::instance();
    if (state.selectedPlatforms.contains(m_platformName))
        state.removeFromSelectedPlatforms(m_platformName);
    else
        state.addToSelectedPlatforms(m_platformName);
    update();
    // Emitted after the shared selection has changed, so a listener that calls isOn sees the new
    // state.
    emit toggled();
}

void AIPlatformBox::openPicker()
{
    TsAppState &state = TsAppState::instance();
    // Must come before the popover is built: its constructor reads this index to find the current
    // choice, and pick reads it again to know which slot to change.
    state.editingPlatformIndex = m_platformIndex;
    update();
    // A slot at or past the end of selectedModels has no current choice yet.
    const std::optional<QString> current = m_platformIndex < state.selectedModels.size()
                                               ? std::optional<QString>(state.selectedModels.at(m_platformIndex))
                                               : std::nullopt;
    const QList<QJsonObject> models = PromptEngine::filterCuratedModels(
        m_catalogue, m_platformName, current, state.zdrModelIds, state.isPrivacyModeEnabled());
    auto *picker = new ModelSelectorPopover(models, this);
    picker->openAgainst(this);
}
