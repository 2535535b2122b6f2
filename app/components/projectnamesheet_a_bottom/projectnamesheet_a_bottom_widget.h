#pragma once

#include "components/bottom_sheet_panel.h"
#include "projectnamesheet_a_bottom_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

class Button4;
class QLabel;
class QLineEdit;
class TextField3;

// The bottom sheet that renames a project: "Rename Item", the name field (starting
// with the current name) and Save. Save hands the field's text to the caller's save and
// closes the sheet with 1 once it succeeded; a failure shows and keeps the sheet open.
// A tap outside closes it with 0, saving nothing.
class ProjectnamesheetABottom : public BottomSheetPanel, public TsLook
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<ActionResult>(QString name)>;

    ProjectnamesheetABottom(const QString &initialName, Save store, QWidget *parent = nullptr);
    ~ProjectnamesheetABottom() override;

    QLineEdit *nameField() const;
    Button4 *saveButton() const { return m_save; }
    void refresh() { }

private:
    void applyLook() override;

    QCoro::Task<void> save();

    Save m_store;
    std::unique_ptr<ProjectnamesheetABottomModel> m_model;
    QLabel *m_title;
    TextField3 *m_field;
    Button4 *m_save;
};
