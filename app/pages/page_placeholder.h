#pragma once

#include <QWidget>

class QLabel;

// Stands for a screen that is not built yet: its route name in the theme's colours,
// following theme changes.
class PagePlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit PagePlaceholder(const QString &routeName, QWidget *parent = nullptr);

    QString routeName() const;

private:
    void applyTheme();

    QLabel *m_title;
};
