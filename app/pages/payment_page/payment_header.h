#pragma once

#include "tessel/ts_look.h"

#include <QAbstractButton>
#include <QWidget>

class InitialsBadge;
class QLabel;
class QPushButton;
class QToolButton;
class TapArea;

// The purchase screen's header bar: the app icon (opens the maker's site) and the app's
// name on the leading side; the link to the workspace (a go) and the signed-in user's
// initials, following the user document (a tap pushes the profile), on the trailing
// side; a 1-pixel line under it.
class PaymentHeader : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit PaymentHeader(QWidget *parent = nullptr);

    QAbstractButton *workspaceLink() const;
    TapArea *avatar() const { return m_avatar; }
    void applyLook() override;

private:
    void readName();

    QToolButton *m_appIcon;
    QLabel *m_name;
    QPushButton *m_workspaceLink;
    InitialsBadge *m_initials;
    TapArea *m_avatar;
    QWidget *m_line;
};
