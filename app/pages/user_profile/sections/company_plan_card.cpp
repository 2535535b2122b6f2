#include "company_plan_card.h"

#include "pages/user_profile/user_profile_model.h"

CompanyPlanCard::CompanyPlanCard(UserProfileModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
}

void CompanyPlanCard::refresh() {}
