#include "profile_projects_card.h"

#include "pages/user_profile/user_profile_model.h"

ProfileProjectsCard::ProfileProjectsCard(UserProfileModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
}

void ProfileProjectsCard::refresh() {}
