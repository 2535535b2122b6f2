#pragma once

#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;

// The members of the signed-in admin's company, loaded from the service when the list is
// first shown, each with a Revoke button (none for the admin's own row). Its texts come
// from the app's translation table, in the language in force. A load or removal that is
// still running when the list is no longer shown finishes without touching it.
class TeamMemberList : public QWidget, public TsLook
{
    Q_OBJECT
public:
    struct TeamMember
    {
        QString uid;
        QString email;
        bool isAdmin = false; // only the boolean true in the reply
    };

    explicit TeamMemberList(QWidget *parent = nullptr);

    // Shows the state as it stands: spinner, error view or rows, in the theme and
    // language in force (a switch of either shows it again).
    void refresh();

    bool isLoading() const { return m_loading; }
    bool hasLoadError() const { return !m_error.isEmpty(); }
    const QList<TeamMember> &members() const { return m_members; }
    QString revokingUid() const { return m_revokingUid; }

    // The member list read from a reply of listCompanyMembers, and its company id.
    static QList<TeamMember> readMembers(const QJsonValue &data, QString *companyId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyLook() override { refresh(); }
    static QCoro::Task<void> _load(QPointer<TeamMemberList> self);
    static QCoro::Task<void> _revoke(QPointer<TeamMemberList> self, TeamMember member);
    static bool isShown(const QPointer<TeamMemberList> &self);
    void _snack(const QString &message);
    // The text of one of the list's keys in the language in force.
    QString text(const char *key) const;
    QWidget *memberRow(const TeamMember &member, QWidget *parent);

    bool m_loading = true;
    QString m_error;
    QString m_companyId;
    QList<TeamMember> m_members;
    QString m_revokingUid;

    bool m_started = false;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
};
