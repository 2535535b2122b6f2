#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

// A round button with the signed-in user's initials, following the user document.
class InitialsAvatar : public QAbstractButton
{
    Q_OBJECT
public:
    explicit InitialsAvatar(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void readName();
};

// The purchase screen's header bar: the app icon (opens the maker's site) and the app's
// name on the leading side; the link to the workspace (a go) and the avatar (pushes the
// profile) on the trailing side; a 1-pixel line under it.
class PaymentHeader : public QWidget
{
    Q_OBJECT
public:
    explicit PaymentHeader(QWidget *parent = nullptr);

    QAbstractButton *workspaceLink() const;
    InitialsAvatar *avatar() const { return m_avatar; }
    void applyLook();

private:
    QToolButton *m_appIcon;
    QLabel *m_name;
    QPushButton *m_workspaceLink;
    InitialsAvatar *m_avatar;
    QWidget *m_line;
};
