/*
 * Builds a table of plan prices as selectable chips and sends the chosen one to the cloud service.
 * A click goes through choose, which updates the model's three selection fields inside
 * safeSetState; refresh then remakes the chips so that the new one is marked. Save copies the
 * selection, awaits the service and closes the overlay on success. Texts looked up by key are
 * registered in m_texts while the table is built, and applyLook fills and styles them, so it runs
 * last in the constructor.
 */
#include "dialog_named_changeplandialog_widget.h"

#include "auth/auth_util.h"
#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "components/button_copy_widget.h"
#include "components/button_widget.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int kNoticeMs = 4000;
constexpr int kPanelWidth = 960;
constexpr int kRowHeadWidth = 100;
// Equals the model's initial selectedPlanKey; save compares against it to detect that nothing was
// chosen.
const QString kNoPlan = QStringLiteral("none");

// Keys of the column headings, in column order.
const QStringList kColumnKeys{QStringLiteral("geg9j06u"), QStringLiteral("29gm2bwf"), QStringLiteral("7ng7pl2y"),
                              QStringLiteral("pfnhmplj"), QStringLiteral("p41velh4"), QStringLiteral("mjxt72bu")};

} // namespace

const QList<PlanChip> &planChips()
{
    // Each plan key occurs twice, once per billing period, so only chipId tells chips apart:
    // team_one_monthly and team_one_annual both carry team_one. The order matters, since
    // placeChips takes the column from the position and pairs each entry with the model at the
    // same index.
    static const QList<PlanChip> chips{
        {QStringLiteral("team_one_monthly"), QStringLiteral("$145/mo"), QStringLiteral("team_one"), false},
        {QStringLiteral("team_two_monthly"), QStringLiteral("$290/mo"), QStringLiteral("team_two"), false},
        {QStringLiteral("team_three_monthly"), QStringLiteral("$435/mo"), QStringLiteral("team_three"), false},
        {QStringLiteral("business_monthly"), QStringLiteral("$999/mo"), QStringLiteral("business"), false},
        {QStringLiteral("enterprise_monthly"), QStringLiteral("$1,799/mo"), QStringLiteral("enterprise"), false},
        {QStringLiteral("enterprise_plus_monthly"), QStringLiteral("$2,999/mo"), QStringLiteral("enterprise_plus"),
         false},
        {QStringLiteral("team_one_annual"), QStringLiteral("$1,595/yr"), QStringLiteral("team_one"), true},
        {QStringLiteral("team_two_annual"), QStringLiteral("$3,190/yr"), QStringLiteral("team_two"), true},
        {QStringLiteral("team_three_annual"), QStringLiteral("$4,785/yr"), QStringLiteral("team_three"), true},
        {QStringLiteral("business_annual"), QStringLiteral("$10,989/yr"), QStringLiteral("business"), true},
        {QStringLiteral("enterprise_annual"), QStringLiteral("$19,789/yr"), QStringLiteral("enterprise"), true},
        {QStringLiteral("enterprise_plus_annual"), QStringLiteral("$32,989/yr"), QStringLiteral("enterprise_plus"),
         true},
    };
    return chips;
}

DialogNamedChangeplandialog::DialogNamedChangeplandialog(QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<DialogNamedChangeplandialogModel>(this, nullptr))
    , m_grid(new QGridLayout)
{
    setObjectName(QStringLiteral("changePlanDialog"));
    // Makes an empty label and records its key and role; a label made any other way would be
    // missed by applyLook.
    auto makeLabel = [this](const QString &key, TextRole role) {
        auto *label = new TsLabel(this);
        m_texts.append({label, key, role});
        return label;
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->addWidget(makeLabel(QStringLiteral("e40l9mf7"), TextRole::Title));

    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(16);
    // Column 0 holds the row heads at a set minimum width; the six price columns share the rest
    // equally.
    m_grid->setColumnMinimumWidth(0, kRowHeadWidth);
    for (int c = 1; c <= kColumnKeys.size(); ++c)
        m_grid->setColumnStretch(c, 1);
    QLabel *planHeading = makeLabel(QStringLiteral("xjzooeyy"), TextRole::Heading);
    planHeading->setFixedWidth(kRowHeadWidth);
    m_grid->addWidget(planHeading, 0, 0);
    for (int c = 0; c < kColumnKeys.size(); ++c) {
        QLabel *label = makeLabel(kColumnKeys.at(c), TextRole::Heading);
        label->setAlignment(Qt::AlignCenter);
        m_grid->addWidget(label, 0, c + 1);
    }
    m_grid->addWidget(makeLabel(QStringLiteral("i7rq16ay"), TextRole::RowHead), 1, 0);
    m_grid->addWidget(makeLabel(QStringLiteral("qhik1hay"), TextRole::RowHead), 2, 0);
    column->addLayout(m_grid);
    placeChips();

    // The Save handler captures a guarded pointer, because its coroutine may still be waiting when
    // the dialog is gone.
    QPointer<DialogNamedChangeplandialog> self(this);
    m_cancel = new ButtonCopy(wrapWithModel(m_model->buttonCopyModel1.get(), refreshRequest(this)),
                              QStringLiteral("Cancel"), QStringLiteral("secondary"), this);
    m_save = new ButtonCopy(wrapWithModel(m_model->buttonCopyModel2.get(), refreshRequest(this)),
                            QStringLiteral("Save"), QStringLiteral("primary"), this);
    connect(m_cancel, &ButtonCopy::clicked, this, [this] {
        // 0 means closed without sending; save uses 1. Outside an overlay the press does nothing.
        if (ModalOverlay *overlay = ModalOverlay::of(this))
            overlay->done(0);
    });
    connectGuardedPress(
        m_save, &ButtonCopy::clicked, [self] { return save(self); }, QStringLiteral("Save plan"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    applyLook();
}

void DialogNamedChangeplandialog::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    // Headings and row heads share one type style and differ in colour alone.
    TsTextStyle heading = theme.labelLarge();
    heading.color = theme.secondaryText();
    TsTextStyle rowHead = theme.labelLarge();
    rowHead.color = theme.primaryText();
    for (const KeyedLabel &text : std::as_const(m_texts)) {
        text.label->setText(texts.getText(text.key));
        const TsTextStyle style = text.role == TextRole::Title ? theme.headlineMedium()
            : text.role == TextRole::Heading                   ? heading
                                                               : rowHead;
        style.applyTo(text.label);
    }
}

DialogNamedChangeplandialog::~DialogNamedChangeplandialog() = default;

QSize DialogNamedChangeplandialog::sizeHint() const
{
    // The width is fixed; the height follows the rows the layout holds.
    return {kPanelWidth, layout()->sizeHint().height()};
}

void DialogNamedChangeplandialog::refresh()
{
    placeChips();
}

// A chip marks itself from the chosen id it was made with, so every choice makes the
// twelve chips again; keyboard focus stays on the chip that had it.
void DialogNamedChangeplandialog::placeChips()
{
    const QList<PlanChip> &chips = planChips();
    const auto models = m_model->chipModels();
    // Stays -1 when no chip has focus, as at the first call, when m_chips is empty.
    int focused = -1;
    for (int i = 0; i < m_chips.size(); ++i) {
        if (m_chips.at(i)->hasFocus())
            focused = i;
        m_grid->removeWidget(m_chips.at(i));
        // Deletion is deferred because a choice starts inside a chip's own clicked signal, and
        // destroying the sender there would pull it out from under the running emission.
        m_chips.at(i)->deleteLater();
    }
    m_chips.clear();
    for (int i = 0; i < chips.size(); ++i) {
        const PlanChip &chip = chips.at(i);
        auto *button = new Button(wrapWithModel(models.at(i)->get(), refreshRequest(this)), chip.label, chip.chipId,
                                  m_model->selectedChipId, this);
        // A price and its period read left to right in either language ("$145/mo").
        button->setLayoutDirection(Qt::LeftToRight);
        connect(button, &Button::clicked, this, [this, chip] { choose(chip); });
        const int row = chip.annual ? 2 : 1;
        // The index gives the column: i = 7, team_two_annual, lands in row 2, column 1 + 7 % 6 =
        // 2, under the same heading as team_two_monthly at i = 1.
        m_grid->addWidget(button, row, 1 + i % 6, Qt::AlignCenter);
        m_chips.append(button);
        if (i == focused)
            button->setFocus(Qt::OtherFocusReason);
    }
}

void DialogNamedChangeplandialog::choose(const PlanChip &chip)
{
    // Choosing the marked chip again changes nothing, so it neither clears the choice nor remakes
    // the chips.
    if (m_model->selectedChipId == chip.chipId)
        return;
    safeSetState(this, [this, &chip] {
        m_model->selectedPlanKey = chip.planKey;
        m_model->isAnnual = chip.annual;
        m_model->selectedChipId = chip.chipId;
    });
}

void DialogNamedChangeplandialog::mousePressEvent(QMouseEvent *event)
{
    // A press that reaches the dialog itself takes keyboard focus away from the child that had it.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

// Static and given a guarded pointer, so the coroutine keeps no bare this across the wait.
QCoro::Task<void> DialogNamedChangeplandialog::save(QPointer<DialogNamedChangeplandialog> self)
{
    if (!self)
        co_return;
    const DialogNamedChangeplandialogModel &model = *self->m_model;
    if (model.selectedPlanKey == kNoPlan) {
        showNoticeSnackBar(self, QStringLiteral("Please select a plan."), kNoticeMs);
        co_return;
    }
    const std::optional<UsersRecord> &user = currentUserRecord();
    const QString companyId = user ? user->companyId() : QString();
    // Copied before the wait: the model belongs to the dialog and may be gone, or hold another
    // choice, when the answer comes.
    const QString plan = model.selectedPlanKey;
    const bool annual = model.isAnnual;
    const std::optional<QString> status = co_await callChangeCorporatePlan(companyId, plan, annual);
    // The dialog was destroyed during the call; there is nothing left to report on or close.
    if (!self)
        co_return;
    // Only the absence of a status counts as failure; its text is not examined.
    if (!status) {
        showNoticeSnackBar(self, TsLocalizations::of(self).getText(QStringLiteral("w0qomxxc")), kNoticeMs);
        co_return;
    }
    // Shown before done, while the dialog can still serve as the notice's context.
    showNoticeSnackBar(self, QStringLiteral("Plan updated"), kNoticeMs);
    if (ModalOverlay *overlay = ModalOverlay::of(self))
        overlay->done(1);
}

// The dialog's 0 or 1 is not passed on, so a caller learns only that it has closed.
QCoro::Task<void> showChangePlanDialog(QWidget *context)
{
    co_await showDialog(context, new DialogNamedChangeplandialog, 0);
}
