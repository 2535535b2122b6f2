#pragma once

#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class CompanyPlanCard;
class QVBoxLayout;
class ProfileStat;
class QLabel;
class QLineEdit;
class TapArea;
class TesselDropDown;
class UserProfileModel;

// The profile card: the user's name, e-mail and country with an edit form (name field
// and country drop-down, Save Profile and Cancel Edit), a dividing line and the stat
// tiles by account type; for a company admin the company plan card ends it.
class ProfileCard : public QWidget, public TsLook
{
    Q_OBJECT
public:
    ProfileCard(UserProfileModel *model, QWidget *parent = nullptr);

    // Re-applies the page model and the signed-in user's document.
    void refresh();

    QLineEdit *nameField() const { return m_nameField; }
    // Made at the first Edit Profile.
    TesselDropDown *countryDropDown() const { return m_countryDropDown; }
    QLabel *nameLine() const { return m_nameView; }
    QLabel *countryLine() const { return m_countryView; }
    TapArea *editPill() const { return m_editPill; }
    TapArea *savePill() const { return m_savePill; }
    TapArea *cancelPill() const { return m_cancelPill; }
    ProfileStat *balanceTile() const { return m_balance; }
    ProfileStat *spentTile() const { return m_spent; }
    ProfileStat *accountTypeTile() const { return m_accountType; }
    CompanyPlanCard *companyPlanCard() const { return m_companyCard; }

private:
    void applyLook() override;
    QWidget *buildProfileBlock();
    QWidget *buildStatTiles();
    void ensureCountryDropDown();
    // The drop-down's hint, colours and name in the language and theme in force.
    void applyCountryDropDownLook();
    QCoro::Task<void> saveProfile();

    UserProfileModel *m_model;
    QLabel *m_nameView;
    QLineEdit *m_nameField;
    QLabel *m_email;
    QLabel *m_countryView;
    QWidget *m_countrySlot;
    TesselDropDown *m_countryDropDown = nullptr;
    TapArea *m_editPill;
    TapArea *m_savePill;
    TapArea *m_cancelPill;
    ProfileStat *m_balance;
    ProfileStat *m_spent;
    ProfileStat *m_accountType;
    CompanyPlanCard *m_companyCard = nullptr;
    QVBoxLayout *m_column = nullptr;
};
