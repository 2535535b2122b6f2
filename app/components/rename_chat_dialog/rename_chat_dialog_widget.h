#pragma once

#include "custom_code/actions/action_result.h"
#include "rename_chat_dialog_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class TsButton;

// The box that gives a chat a new title. Save hands the field's text exactly as typed
// (empty too) to the caller's save and closes with 1 once that succeeded; a failed save
// is shown and keeps the box open. Cancel closes with 0.
class RenameChatDialog : public QWidget, public TsLook
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<ActionResult>(QString title)>;

    RenameChatDialog(std::optional<QString> currentTitle, Save store, QWidget *parent = nullptr);
    ~RenameChatDialog() override;

    QLineEdit *nameField() const { return m_model->textController; }

private:
    void applyLook() override;
    QCoro::Task<void> save();

    Save m_store;
    std::unique_ptr<RenameChatDialogModel> m_model;
    QLabel *m_title;
    TsButton *m_cancel;
    TsButton *m_save;
};

// Shows the dialog centred over the context's window; true when a title was saved.
QCoro::Task<bool> showRenameChatDialog(QWidget *context, std::optional<QString> currentTitle,
                                       RenameChatDialog::Save save);
