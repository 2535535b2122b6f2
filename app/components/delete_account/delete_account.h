#pragma once

#include "components/delete_account/delete_account_model.h"
#include "tessel/ts_icons.h"

#include <QWidget>

// The account-deletion tile: 145 x 35 with corners of radius 8, filled with the theme's
// error colour, the icon and the label side by side in the middle. It handles no taps;
// the caller wraps it in a tap area.
class DeleteAccount : public QWidget
{
    Q_OBJECT
public:
    DeleteAccount(DeleteAccountModel *model, TsGlyph icon, QString text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override { return {145, 35}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TesselModelRef<DeleteAccountModel> m_model;
    TsGlyph m_icon;
    QString m_text;
};
