#pragma once

#include "components/nav_item/nav_item492b63a8_model.h"

#include <QWidget>

// One item of a sidebar's navigation: its label on one line, cut with an ellipsis, in
// the secondary text colour. It handles no taps; the caller wraps it in a tap area.
class NavItem492b63a8 : public QWidget
{
    Q_OBJECT
public:
    NavItem492b63a8(NavItem492b63a8Model *model, QString text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TesselModelRef<NavItem492b63a8Model> m_model;
    QString m_text;
};
