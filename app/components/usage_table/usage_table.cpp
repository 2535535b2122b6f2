/*
 * Shows the month's AI costs as a grid built from figures that _load() copies out of the usage
 * ledger. The first showEvent() or the refresh button starts _load(), which stores the figures or
 * an error, has rebuildTable() make the cells anew and then lets refresh() choose what is visible.
 * A change of look goes through applyLook(), which rebuilds the cells from the stored figures
 * without reading the ledger again.
 */
#include "usage_table.h"

#include "components/action_feedback.h"
#include "components/card_frame/card_frame.h"
#include "custom_code/actions/prompt_engine/usage_ledger.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"
#include "tessel/ts_spinner.h"
#include "tessel/util/dates.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kDash = QStringLiteral("\u2014");
const QString kNoUsage = QStringLiteral("No usage this month yet. Send a prompt and it shows up here.");
const QString kFootnote = QStringLiteral("Costs as charged by OpenRouter, counted on this computer");

enum LineKind { Heading, Brand, Total };

QFrame *makeDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // A plain QFrame draws no background of its own; with this it is filled with the palette's
    // Window colour, which addDivider() sets.
    line->setAutoFillBackground(true);
    return line;
}

} // namespace

UsageTable::UsageTable(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UsageTable"));
    // Its texts are English in both languages, so it reads left to right in both.
    setLayoutDirection(Qt::LeftToRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    m_title = new TsLabel(QStringLiteral("AI usage"), this);
    titleRow->addWidget(m_title, 1);
    TesselIconButton::Configuration refreshLook;
    // The colour is left unset here because applyLook() fills it in from the theme.
    refreshLook.icon = {TsGlyph::Refresh, 20, QColor()};
    refreshLook.buttonSize = 32;
    m_refresh = new TesselIconButton(
        refreshLook,
        [self = QPointer<UsageTable>(this)]() -> QCoro::Task<void> {
            // The QPointer turns null when the view is deleted, so a task that runs after that
            // does nothing.
            if (self)
                self->_load();
            co_return;
        },
        QStringLiteral("Refresh"), this);
    titleRow->addWidget(m_refresh);
    column->addLayout(titleRow);

    m_spinnerBox = new QWidget(this);
    auto *spinnerLayout = new QVBoxLayout(m_spinnerBox);
    spinnerLayout->setContentsMargins(16, 16, 16, 16);
    m_spinner = new TsSpinner(24, m_spinnerBox);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    column->addWidget(m_spinnerBox);

    m_message = new TsLabel(this);
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    m_table = new QWidget(this);
    m_grid = new QGridLayout(m_table);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(0);
    // Stretch shares out of 13: 260 pixels left after the gaps become 80, 60, 60 and 60.
    const int parts[] = {4, 3, 3, 3};
    for (int i = 0; i < 4; ++i)
        m_grid->setColumnStretch(i, parts[i]);
    column->addWidget(m_table);

    m_footnote = new TsLabel(this);
    m_footnote->setWordWrap(true);
    column->addWidget(m_footnote);

    // Both calls use the widgets made above, so they must stay last. As m_loading starts out true
    // and there are no rows, refresh() shows the spinner until the first load.
    applyLook();
    refresh();
}

QString UsageTable::_two(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString UsageTable::_money(double x)
{
    if (x <= 0)
        return QStringLiteral("$0.00");
    // Eight decimals are written first, then trailing zeros are cut while more than two decimals
    // remain: 0.0125 goes from "0.01250000" to "$0.0125", and 1.5 stops at "$1.50".
    QString s = QString::number(x, 'f', 8);
    while (s.endsWith(QLatin1Char('0')) && s.indexOf(QLatin1Char('.')) < s.size() - 3)
        s.chop(1);
    return QLatin1Char('$') + s;
}

QString UsageTable::_prettyDay(const QString &text)
{
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                    QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                    QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                    QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return text;
    const int month = parts[1].toInt(); // 0 when it is no whole number
    const int day = parts[2].toInt();
    // This also turns away a month that is no number, as toInt() gave 0 for it, and keeps the
    // index into months within 0 to 11.
    if (month < 1 || month > 12)
        return text;
    return QString::number(day) + QLatin1Char(' ') + months[month - 1] + QLatin1Char(' ') + parts[0];
}

void UsageTable::_load()
{
    // Set before the outcome is known, so a failed first load is not repeated at each later show;
    // after that only a direct call or the refresh button loads again.
    m_loadedOnce = true;
    m_loading = true;
    refresh();
    const ActionValue<PromptEngine::UsageSummary> loaded = PromptEngine::loadUsageSummary(getCurrentTimestamp().date());
    if (loaded) {
        const PromptEngine::UsageSummary &summary = loaded.value();
        m_rows = summary.rows;
        m_lastTotal = summary.lastTotal;
        m_todayTotal = summary.todayTotal;
        m_monthTotal = summary.monthTotal;
        // Without a last prompt the table shows a dash in that column instead of a zero cost.
        m_hasLastPrompt = summary.lastPromptId >= 1;
        m_firstDay = summary.firstDay;
        m_error.clear();
    } else {
        // Rows and totals stay as they were, but refresh() hides the table for as long as m_error
        // is set.
        m_error = failureText(this, loaded.result());
    }
    // Must be cleared before the refresh() below, or the button would stay disabled and an empty
    // month would keep the spinner.
    m_loading = false;
    rebuildTable();
    refresh();
}

void UsageTable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loadedOnce)
        _load();
}

// Derives all visibility from the stored state, so that exactly one of spinner, message and table
// is on. During a reload with rows present there is no spinner, and the earlier table or error
// stays. It does not touch the cells, which is rebuildTable()'s work.
void UsageTable::refresh()
{
    m_refresh->setEnabled(!m_loading);
    const bool spinner = m_loading && m_rows.isEmpty();
    const QString message = spinner ? QString() : messageText();
    m_spinnerBox->setVisible(spinner);
    m_message->setVisible(!message.isEmpty());
    m_message->setText(message);
    m_table->setVisible(!spinner && m_error.isEmpty() && !m_rows.isEmpty());
    m_footnote->setText(footnoteText());
}

QString UsageTable::messageText() const
{
    if (m_loading && m_rows.isEmpty())
        return {};
    if (!m_error.isEmpty())
        return m_error;
    return m_rows.isEmpty() ? kNoUsage : QString();
}

QString UsageTable::footnoteText() const
{
    if (m_firstDay.isEmpty())
        return kFootnote + QLatin1Char('.');
    return kFootnote + QStringLiteral(" since ") + _prettyDay(m_firstDay) + QLatin1Char('.');
}

bool UsageTable::isShowingSpinner() const
{
    // isHidden() tells whether the box itself was hidden, so the answer holds even while the
    // window is not on screen.
    return !m_spinnerBox->isHidden();
}

QList<QStringList> UsageTable::shownLines() const
{
    // m_shownLines is filled even when the table is hidden, hence the check.
    return m_table->isHidden() ? QList<QStringList>() : m_shownLines;
}

void UsageTable::rebuildTable()
{
    // takeAt() hands over the layout item but leaves its widget a child of m_table, so both are
    // deleted; otherwise old cells would stay behind the new ones.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shownLines.clear();
    int row = 0;
    addLine(
        row++,
        {QStringLiteral("AI"), QStringLiteral("Last prompt"), QStringLiteral("Today"), QStringLiteral("This month")},
        Heading);
    addDivider(row++);
    // Each brand takes two grid rows, its line and a divider. With two brands the heading is row
    // 0, the brands are rows 2 and 4, and the total is row 6.
    for (const UsageRow &usage : std::as_const(m_rows)) {
        // A brand that had no cost in the last prompt gets a dash there, while zero for today or
        // the month reads "$0.00".
        addLine(row++,
                {usage.brand, m_hasLastPrompt && usage.lastCost > 0 ? _money(usage.lastCost) : kDash,
                 _money(usage.todayCost), _money(usage.monthCost)},
                Brand);
        addDivider(row++);
    }
    addLine(row,
            {QStringLiteral("Total"), m_hasLastPrompt ? _money(m_lastTotal) : kDash, _money(m_todayTotal),
             _money(m_monthTotal)},
            Total);
}

void UsageTable::addLine(int row, const QStringList &cells, int kind)
{
    const TesselTheme &theme = TesselTheme::of(this);
    TsTextStyle style = kind == Heading
        ? TextStyleHelper::override(theme.labelMedium(), {.color = theme.secondaryText()})
        : TextStyleHelper::override(theme.bodyMedium(), {.color = theme.primaryText()});
    if (kind == Total)
        style.font.setBold(true);
    for (int column = 0; column < cells.size(); ++column) {
        auto *cell = new TsLabel(cells[column], m_table);
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // widths follow the 4:3:3:3 parts
        cell->setContentsMargins(0, 8, 0, 8);
        cell->setAlignment((column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        style.applyTo(cell);
        m_grid->addWidget(cell, row, column);
    }
    // Keeps the plain texts beside the labels, so shownLines() need not read them back from the
    // grid.
    m_shownLines.append(cells);
}

void UsageTable::addDivider(int row)
{
    QFrame *line = makeDivider(m_table);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, TesselTheme::of(this).alternate());
    line->setPalette(palette);
    m_grid->addWidget(line, row, 0, 1, 4);
}

void UsageTable::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    theme.titleMedium().applyTo(m_title);
    const TsTextStyle small = TextStyleHelper::override(theme.bodySmall(), {.color = theme.secondaryText()});
    small.applyTo(m_message);
    small.applyTo(m_footnote);
    // Changes only the colour in a copy of the current configuration, so the glyph and sizes set
    // in the constructor are kept.
    TesselIconButton::Configuration look = m_refresh->configuration();
    look.icon.color = theme.primaryText();
    m_refresh->setConfiguration(look);
    rebuildTable(); // the cells carry the theme's styles
    update();
}

void UsageTable::paintEvent(QPaintEvent *)
{
    paintCardFrame(this);
}
