#pragma once

#include "profile_section_card.h"
#include "tessel/latest_choice.h"

class AboutMeBox;
class QCheckBox;
class QLabel;
class TsButton;
class UserProfileModel;

// The memory card "Get To Know Me" of the profile screen: the memory switch, the
// explanation and, while memory is on, the about-me box with "Edit" and "Save". A
// switch or a save that the database refuses is undone on screen with a notice. The
// switch's changes are stored one at a time, the user's last choice last.
class ProfileMemoryCard : public ProfileSectionCard
{
    Q_OBJECT
public:
    explicit ProfileMemoryCard(UserProfileModel *model, QWidget *parent = nullptr);

    // Re-applies the page model and the app state.
    void refresh();

    QCheckBox *memorySwitch() const { return m_switch; }
    AboutMeBox *aboutMeBox() const { return m_box; }
    // The box with its counter and buttons; shown while memory is on.
    QWidget *aboutMeArea() const { return m_aboutArea; }
    QLabel *counter() const { return m_counter; }
    TsButton *editButton() const { return m_edit; }
    TsButton *saveButton() const { return m_save; }

protected:
    void applyLook() override;

private:
    void updateCounter();

    UserProfileModel *m_model;
    LatestChoice m_memoryChanges;
    QLabel *m_title;
    QCheckBox *m_switch;
    QLabel *m_explanation;
    QWidget *m_aboutArea;
    AboutMeBox *m_box;
    QLabel *m_counter;
    TsButton *m_edit;
    TsButton *m_save;
};
