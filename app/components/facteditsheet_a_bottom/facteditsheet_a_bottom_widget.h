#pragma once

#include "components/bottom_sheet_panel.h"
#include "facteditsheet_a_bottom_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

class Button3;
class QLabel;
class QLineEdit;
class TextField2;

// The bottom sheet that adds a fact to a project or rewrites one: a drag mark, "Edit
// Note", the fact field (starting with initialText) and Save. Save hands the field's
// text to the caller's save and closes the sheet with 1 once it succeeded; a failure
// shows and keeps the sheet open. A tap outside closes it with 0, saving nothing.
class FacteditsheetABottom : public BottomSheetPanel, public TsLook
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<ActionResult>(QString text)>;

    FacteditsheetABottom(const QString &initialText, Save store, QWidget *parent = nullptr);
    ~FacteditsheetABottom() override;

    QLineEdit *factField() const;
    Button3 *saveButton() const { return m_save; }
    void refresh() { }

private:
    void applyLook() override;

    QCoro::Task<void> save();

    Save m_store;
    std::unique_ptr<FacteditsheetABottomModel> m_model;
    QWidget *m_handle;
    QLabel *m_title;
    TextField2 *m_field;
    Button3 *m_save;
};
