#pragma once

#include "components/delete_account/delete_account_model.h"
#include "components/pill_badge/pill_badge.h"

// The account-deletion tile: 145 x 35, filled with the theme's error colour, the icon and
// the label side by side in the middle.
class DeleteAccount : public PillBadge
{
    Q_OBJECT
public:
    DeleteAccount(DeleteAccountModel *model, TsGlyph icon, QString text, QWidget *parent = nullptr);

private:
    TesselModelRef<DeleteAccountModel> m_model;
};
