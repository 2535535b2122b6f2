#pragma once

#include "dialog_named_changeplandialog_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class Button;
class ButtonCopy;
class QGridLayout;
class QLabel;

// One plan chip of the change-plan dialog: its id, fixed label, plan key and row.
struct PlanChip
{
    QString chipId;
    QString label;
    QString planKey;
    bool annual;
};

// The twelve chips, the monthly row first, each row in the order of the plan columns.
const QList<PlanChip> &planChips();

// Lets a company's admin pick another plan and billing period. Save sends the chosen
// chip's plan to the service; the dialog closes with "Plan updated" only when the
// service answered with a status, and otherwise stays open with an error notice. Save
// ignores presses while its call runs. Cancel closes without sending.
class DialogNamedChangeplandialog : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit DialogNamedChangeplandialog(QWidget *parent = nullptr);
    ~DialogNamedChangeplandialog() override;

    // Re-marks the chips after a choice.
    void refresh();

    DialogNamedChangeplandialogModel *model() const { return m_model.get(); }
    // The chips as shown now, in chip order.
    const QList<Button *> &chips() const { return m_chips; }
    ButtonCopy *cancelButton() const { return m_cancel; }
    ButtonCopy *saveButton() const { return m_save; }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    // A text of the table, read again in each language, and how it is styled.
    enum class TextRole { Title, Heading, RowHead };
    struct KeyedLabel
    {
        QLabel *label;
        QString key;
        TextRole role;
    };
    void applyLook() override;
    void choose(const PlanChip &chip);
    void placeChips();
    static QCoro::Task<void> save(QPointer<DialogNamedChangeplandialog> self);

    TesselModelRef<DialogNamedChangeplandialogModel> m_model;
    QGridLayout *m_grid;
    QList<Button *> m_chips;
    QList<KeyedLabel> m_texts;
    ButtonCopy *m_cancel;
    ButtonCopy *m_save;
};

// Shows the dialog centred over the context's window and waits until it closes.
QCoro::Task<void> showChangePlanDialog(QWidget *context);
