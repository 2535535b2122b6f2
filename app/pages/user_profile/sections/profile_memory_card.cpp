#include "profile_memory_card.h"

#include "pages/user_profile/user_profile_model.h"

ProfileMemoryCard::ProfileMemoryCard(UserProfileModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
}

void ProfileMemoryCard::refresh() {}
