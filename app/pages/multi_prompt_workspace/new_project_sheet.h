#pragma once

#include "components/button5_model.h"
#include "components/text_field4_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class TextField4;

// The bottom sheet that names and creates a project: a drag handle, the name field
// (at most 60 characters) and "Save". Save creates the project (a blank name creates
// nothing) and closes the sheet.
class NewProjectSheet : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit NewProjectSheet(QWidget *parent = nullptr);

    TextField4 *nameField() const { return m_field; }
    QWidget *saveButton() const { return m_save; }
    QCoro::Task<> save();

signals:
    void saved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyLook() override;

    TextField4Model m_fieldModel;
    Button5Model m_buttonModel;
    QWidget *m_handle;
    TextField4 *m_field;
    QWidget *m_save;
    bool m_saving = false;
};
