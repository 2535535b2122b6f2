#pragma once

#include "dialog_named_revokememberdialog_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class Button2;
class QLabel;
class TeamMemberList;

// Shows a company's admin the members of the company, each removable, with a Close
// button. The list loads afresh at every opening.
class DialogNamedRevokememberdialog : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit DialogNamedRevokememberdialog(QWidget *parent = nullptr);
    ~DialogNamedRevokememberdialog() override;

    void refresh() { }

    TeamMemberList *memberList() const { return m_list; }
    Button2 *closeButton() const { return m_close; }

    QSize sizeHint() const override { return {560, 480}; }

private:
    void applyLook() override;

    TesselModelRef<DialogNamedRevokememberdialogModel> m_model;
    QLabel *m_title;
    QLabel *m_subtitle;
    TeamMemberList *m_list;
    Button2 *m_close;
};

// Shows the dialog centred over the context's window and waits until it closes.
QCoro::Task<void> showRevokeMemberDialog(QWidget *context);
