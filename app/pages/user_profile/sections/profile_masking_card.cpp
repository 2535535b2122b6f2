#include "profile_masking_card.h"

#include "pages/user_profile/user_profile_model.h"

ProfileMaskingCard::ProfileMaskingCard(UserProfileModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
}

void ProfileMaskingCard::refresh() {}
