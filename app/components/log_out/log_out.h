#pragma once

#include "components/log_out/log_out_model.h"

#include <QWidget>

// The log-out chip: filled, 130 x 35 with corners of radius 8, the label centred on one
// line. It handles no taps; the caller wraps it in a tap area.
class LogOut : public QWidget
{
    Q_OBJECT
public:
    LogOut(LogOutModel *model, QString text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override { return {130, 35}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TesselModelRef<LogOutModel> m_model;
    QString m_text;
};
