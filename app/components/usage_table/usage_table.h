#pragma once

#include "custom_code/actions/prompt_engine/usage_ledger.h"
#include "tessel/ts_look.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QLabel;
class TesselIconButton;
class TsSpinner;

// The usage view: what the AI calls cost per brand (last prompt, today, this month),
// counted from the local usage ledger of the open database. Its texts are fixed English
// texts in both languages. It loads when first shown and again on its refresh button.
class UsageTable : public QWidget, public TsLook
{
    Q_OBJECT
public:
    // One brand with rows this month.
    using UsageRow = PromptEngine::UsageBrandCosts;

    explicit UsageTable(QWidget *parent = nullptr);

    // Reloads the figures from the ledger of the open database. Database calls are
    // synchronous, so the view shows the outcome when this returns; a failure keeps the
    // earlier rows.
    void _load();

    // "$" and the amount with two to eight decimals; "$0.00" for zero and below.
    static QString _money(double x);
    // "2025-03-07" as "7 Mar 2025"; any other shape as it is.
    static QString _prettyDay(const QString &text);
    // The number padded on the left with "0" to two characters.
    static QString _two(int n);

    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }
    const QList<UsageRow> &rows() const { return m_rows; }
    QString firstDay() const { return m_firstDay; }
    // The table's lines as shown (heading, one per brand, total), each of four cells.
    QList<QStringList> shownLines() const;
    // The text shown in place of the table (error or empty month), else empty.
    QString messageText() const;
    QString footnoteText() const;
    bool isShowingSpinner() const;
    TesselIconButton *refreshButton() const { return m_refresh; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void applyLook() override;
    void rebuildTable();
    void addLine(int row, const QStringList &cells, int kind);
    void addDivider(int row);

    bool m_loading = true;
    QString m_error;
    QList<UsageRow> m_rows;
    double m_lastTotal = 0;
    bool m_hasLastPrompt = false;
    double m_todayTotal = 0;
    double m_monthTotal = 0;
    QString m_firstDay;
    bool m_loadedOnce = false;

    QLabel *m_title;
    TesselIconButton *m_refresh;
    QWidget *m_spinnerBox;
    TsSpinner *m_spinner;
    QLabel *m_message;
    QWidget *m_table;
    QGridLayout *m_grid;
    QLabel *m_footnote;
    QList<QStringList> m_shownLines;
};
