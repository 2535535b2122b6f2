#pragma once

#include "components/bottom_sheet_panel.h"
#include "facteditsheet_a_bottom_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

class Button3;
class QLabel;
class QLineEdit;
class TextField2;

// The bottom sheet that adds a fact to a project (fact id 0) or rewrites one: a drag
// mark, "Edit Note", the fact field and Save. Save stores the trimmed text as the
// user's own (a blank text changes nothing) and closes the sheet with 1; a tap outside
// closes it with 0, saving nothing.
class FacteditsheetABottom : public BottomSheetPanel, public TsLook
{
    Q_OBJECT
public:
    FacteditsheetABottom(std::optional<qint64> factId, std::optional<qint64> projectId, const QString &initialText,
                         QWidget *parent = nullptr);
    ~FacteditsheetABottom() override;

    QLineEdit *factField() const;
    Button3 *saveButton() const { return m_save; }
    void refresh() { }

private:
    void applyLook() override;

    QCoro::Task<void> save();

    std::optional<qint64> m_factId;
    std::optional<qint64> m_projectId;
    std::unique_ptr<FacteditsheetABottomModel> m_model;
    QWidget *m_handle;
    QLabel *m_title;
    TextField2 *m_field;
    Button3 *m_save;
};
