#include "key_management_panel.h"

#include "pages/user_profile/user_profile_model.h"

KeyManagementPanel::KeyManagementPanel(UserProfileModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
}

void KeyManagementPanel::refresh() {}
