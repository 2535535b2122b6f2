/*
 * Builds a popup list of models for the slot named by editingPlatformIndex in TsAppState and
 * writes the chosen id back to that slot. The constructor orders the entries, makes one button for
 * each and keeps their ids in the same order; openAgainst then places and shows the popup. A click
 * goes through pick, which resolves the row to an id and starts pickModel, where the shared state
 * is changed first, the popup closed next and the choice stored last.
 */
#include "components/ai_platform_box/model_selector_popover.h"

#include "app_state.h"
#include "custom_code/actions/prompt_engine/model_catalogue.h"
#include "tessel/async_press.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 280;
constexpr int kHeight = 360;

// The choice holds for this run at once, whatever becomes of remembering it for later
// starts (rememberPickedModel logs what it could not write).
QCoro::Task<> pickModel(QPointer<ModelSelectorPopover> picker, qint64 slot, QString modelId)
{
    TsAppState::instance().updateSelectedModelsAtIndex(slot, [modelId](const QString &) { return modelId; });
    if (picker) {
        // The signal goes out before close, because closing also schedules the picker's deletion.
        emit picker->picked(modelId);
        picker->close();
    }
    // The slot and id are the coroutine's own copies, so they stay valid after the picker is gone.
    co_await PromptEngine::rememberPickedModel(slot, modelId);
}

QWidget *rowFor(const QJsonObject &entry, bool first, const TesselTheme &theme, bool keepsNothing)
{
    auto *row = new QPushButton;
    row->setObjectName(QStringLiteral("modelRow"));
    row->setFixedHeight(50);
    row->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, only child labels, so a screen reader needs the name set
    // here.
    row->setAccessibleName(entry.value(QStringLiteral("name")).toString());
    // The ground marks the top row by position alone, whether or not the slot has a current
    // choice.
    const QColor ground = first ? theme.secondaryBackground() : theme.primaryBackground();
    row->setStyleSheet(QStringLiteral("QPushButton#modelRow { background: %1; border: none; border-radius: 8px; }")
                           .arg(ground.name(QColor::HexArgb)));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    auto *dot = new TsLabel;
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                           .arg((keepsNothing ? TesselTheme::zeroRetention() : theme.error()).name()));
    auto *name = new TsLabel(entry.value(QStringLiteral("name")).toString());
    theme.bodyMedium().applyTo(name);
    // Both labels lie over the button and would otherwise be hit in its place; with this attribute
    // the press reaches the button.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(dot);
    layout->addWidget(name, 1);
    return row;
}

} // namespace

ModelSelectorPopover::ModelSelectorPopover(QList<QJsonObject> models, QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("modelSelectorPopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    const TsAppState &state = TsAppState::instance();
    const qint64 slot = state.editingPlatformIndex;
    // A slot outside the list, such as 3 when there are three entries, gives no current choice
    // instead of an out-of-range read.
    const std::optional<QString> current = slot >= 0 && slot < state.selectedModels.size()
        ? std::optional<QString>(state.selectedModels.at(slot))
        : std::nullopt;
    const QList<QJsonObject> rows = PromptEngine::pinSelectedModelToTop(models, current);
    const TesselTheme &theme = TesselTheme::of(parent ? parent : this);
    setStyleSheet(QStringLiteral("QFrame#modelSelectorPopover { background: %1; border-radius: 8px; }")
                      .arg(TesselTheme::modelPicker().name()));

    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(8, 8, 8, 8);
    listLayout->setSpacing(8);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString id = rows.at(i).value(QStringLiteral("id")).toString();
        // Appended in step with the buttons, so that the row number a button hands to pick is also
        // the index of its id.
        m_ids.append(id);
        QWidget *row = rowFor(rows.at(i), i == 0, theme, state.zdrModelIds.contains(id));
        // The row number is captured by value, since the loop variable is gone by the time of a
        // click.
        connect(static_cast<QPushButton *>(row), &QPushButton::clicked, this, [this, i] { pick(int(i)); });
        listLayout->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top.
    listLayout->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void ModelSelectorPopover::openAgainst(QWidget *anchor)
{
    const bool rtl = anchor->isRightToLeft();
    const QPoint corner = anchor->mapToGlobal(rtl ? QPoint(0, 0) : QPoint(anchor->width(), 0));
    // An anchor 55 wide at (100, 500) has its top-end corner at (155, 500) from left to right,
    // which puts the picker at (155, 140). From right to left the corner is (100, 500) and the
    // picker would start at x -180, before the clamp below.
    QPoint topLeft(rtl ? corner.x() - kWidth : corner.x(), corner.y() - kHeight);
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one on a screen
        // narrower than the picker; std::clamp is undefined for such bounds.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - kWidth)));
        // Near the top of the screen the picker moves down and may cover the anchor.
        topLeft.setY(std::max(topLeft.y(), area.top()));
    }
    move(topLeft);
    show();
}

void ModelSelectorPopover::pick(int row)
{
    if (row < 0 || row >= m_ids.size())
        return;
    const QString id = m_ids.at(row);
    // Read once at the press and passed on by value, so a later change of the edited slot cannot
    // redirect this pick.
    const qint64 slot = TsAppState::instance().editingPlatformIndex;
    const QPointer<ModelSelectorPopover> self(this);
    // The picker's press, not the row's: while a pick runs, no row starts another.
    startGuardedPress(
        this, [self, slot, id] { return pickModel(self, slot, id); }, {}, QStringLiteral("Pick model"));
}
