#pragma once

#include "components/bottom_sheet_panel.h"
#include "projectnamesheet_a_bottom_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

class Button4;
class QLabel;
class QLineEdit;
class TextField3;

// The bottom sheet that renames a project: "Rename Item", the name field (starting
// with the current name) and Save. Save stores the trimmed name (a blank one changes
// nothing) and closes the sheet with 1; a tap outside closes it with 0, saving nothing.
class ProjectnamesheetABottom : public BottomSheetPanel, public TsLook
{
    Q_OBJECT
public:
    ProjectnamesheetABottom(std::optional<qint64> projectId, const QString &initialName, QWidget *parent = nullptr);
    ~ProjectnamesheetABottom() override;

    QLineEdit *nameField() const;
    Button4 *saveButton() const { return m_save; }
    void refresh() { }

private:
    void applyLook() override;

    QCoro::Task<void> save();

    std::optional<qint64> m_projectId;
    std::unique_ptr<ProjectnamesheetABottomModel> m_model;
    QLabel *m_title;
    TextField3 *m_field;
    Button4 *m_save;
};
