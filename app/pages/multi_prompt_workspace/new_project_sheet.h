#pragma once

#include "components/button5_model.h"
#include "components/text_field4_model.h"
#include "custom_code/actions/action_result.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class TextField4;

// The bottom sheet that names a new project: a drag handle, the name field (at most 60
// characters) and "Save". Save hands the name to the caller's save and closes the sheet
// once that succeeded; a failure shows and keeps the sheet open.
class NewProjectSheet : public QWidget, public TsLook
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<ActionResult>(QString name)>;

    explicit NewProjectSheet(Save store, QWidget *parent = nullptr);

    TextField4 *nameField() const { return m_field; }
    QWidget *saveButton() const { return m_save; }
    QCoro::Task<> save();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyLook() override;

    Save m_store;
    TextField4Model m_fieldModel;
    Button5Model m_buttonModel;
    QWidget *m_handle;
    TextField4 *m_field;
    QWidget *m_save;
    bool m_closed = false;
};
