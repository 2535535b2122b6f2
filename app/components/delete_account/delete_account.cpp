/*
 * Configures a pill badge for account deletion, giving the fill and text style as functions of the
 * theme rather than as values fixed at construction.
 */
#include "delete_account.h"

#include "tessel/tessel_theme.h"

DeleteAccount::DeleteAccount(DeleteAccountModel *model, TsGlyph icon, QString text, QWidget *parent)
    : PillBadge({.size = {145, 35},
                 .fill = [](const TesselTheme &theme) { return theme.error(); },
                 .textStyle = [](const TesselTheme &theme) { return theme.labelMedium(); },
                 .icon = icon},
                std::move(text), parent)
    , m_model(createModel<DeleteAccountModel>(this, model))
{
}
