#pragma once

#include "rename_chat_dialog_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class TsButton;

// The box that gives a chat a new title. Save stores the field's text exactly as typed
// (empty too) and closes with 1; a failed store keeps the box open. Cancel closes with 0.
class RenameChatDialog : public QWidget, public TsLook
{
    Q_OBJECT
public:
    RenameChatDialog(qint64 chatId, std::optional<QString> currentTitle, QWidget *parent = nullptr);
    ~RenameChatDialog() override;

    QLineEdit *nameField() const { return m_model->textController; }

private:
    void applyLook() override;
    QCoro::Task<void> save();

    qint64 m_chatId;
    std::unique_ptr<RenameChatDialogModel> m_model;
    QLabel *m_title;
    TsButton *m_cancel;
    TsButton *m_save;
};

// Shows the dialog centred over the context's window; true when a title was saved.
QCoro::Task<bool> showRenameChatDialog(QWidget *context, qint64 chatId, std::optional<QString> currentTitle);
