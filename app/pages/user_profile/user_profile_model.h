/*
 * Holds the profile page's shared state and owns the models of the components shown on it. The
 * page and its sections keep raw pointers to this one object, so it has to outlive them. Plain
 * fields and optionals carry values between the page load, user actions and refreshes, while the
 * child models are built together in initState() and disposed together in dispose(). Those two
 * steps reach the same set of children through separate lists, which must be kept in step.
 */
#pragma once

#include "components/api_key_card/api_key_card_model.h"
#include "components/delete_account/delete_account_model.h"
#include "components/log_out/log_out_model.h"
#include "components/manageapikeys/manageapikeys_model.h"
#include "components/nav_item/nav_item492b63a8_model.h"
#include "components/new_session/new_session_model.h"
#include "components/profile_stat/profile_stat_model.h"
#include "custom_code/actions/stores/projects_store.h"
#include "tessel/form_field_controller.h"
#include "tessel/tessel_model.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <memory>
#include <optional>

// The state of one visit of the profile screen, also what only its hosted sections use
// (masking and memory cards, Projects card, company cards, log-out and deletion).
// Text fields are held as pointers to their editors, which keep their text across
// refreshes; they turn null once the screen is gone.
class UserProfileModel : public TesselModel
{
public:
    bool editingProfile = false;
    // Not enough by itself to show the key panel: the page also requires the account type to be
    // "corp_admin", and keeps the panel hidden if either condition is missing.
    bool showKeyManagement = false;
    bool editingAboutMe = false;
    // The page load writes the same list here and to loadedProjects. A failed load writes neither,
    // so this one stays an empty list.
    QList<ProjectSummary> projects;
    bool forfeitAccepted = false;
    QStringList maskWords;
    // Unset until a page load has delivered projects, which keeps "not loaded or failed" apart
    // from "loaded, but there are none": the latter is a set optional with an empty list.
    std::optional<QList<ProjectSummary>> loadedProjects;
    std::optional<QStringList> loadedMaskWords;

    // The child models are null until initState() has run, and are freed with this object.
    std::unique_ptr<NavItem492b63a8Model> navItem492b63a8Model1;
    std::unique_ptr<NavItem492b63a8Model> navItem492b63a8Model2;
    std::unique_ptr<NavItem492b63a8Model> navItem492b63a8Model3;
    std::unique_ptr<ManageapikeysModel> manageapikeysModel;

    QPointer<QLineEdit> displayNameTextController;
    std::optional<QString> countryValue;
    // Made when the country drop-down first shows (the first Edit Profile).
    std::unique_ptr<FormFieldController<QString>> countryValueController;

    std::unique_ptr<NewSessionModel> buttonModel1;
    std::unique_ptr<NewSessionModel> buttonModel2;
    std::unique_ptr<NewSessionModel> buttonModel3;
    std::unique_ptr<ProfileStatModel> currentBalanceModel;
    std::unique_ptr<ProfileStatModel> monthlySpendModel;
    std::unique_ptr<ProfileStatModel> accountTypeModel;

    std::optional<QString> cancelPlanResult;

    // The page's constructor fills this from the app state before the sections are built, and the
    // page load does not touch it.
    std::optional<bool> maskingSwitchValue;
    QPointer<QLineEdit> maskWordTextController;
    std::optional<QStringList> maskWordsAfterAdd;
    std::optional<QStringList> maskWordsAfterRemove;

    // Written twice on a visit: by the page's constructor from the app state, then by the page
    // load once the memory has been read.
    std::optional<bool> memorySwitchValue;
    // Not owned. The page load tests it before writing the stored text, because the editor may not
    // exist at that moment.
    QPointer<QTextEdit> aboutMeTextController;

    std::optional<QList<ProjectSummary>> projectsAfterCreate;
    std::optional<QList<ProjectSummary>> projectsAfterFactEdit;
    std::optional<QList<ProjectSummary>> projectsAfterFactDelete;
    std::optional<QList<ProjectSummary>> projectsAfterFactAdd;
    std::optional<QList<ProjectSummary>> projectsAfterRename;
    std::optional<QList<ProjectSummary>> projectsAfterClear;
    std::optional<QList<ProjectSummary>> projectsAfterDelete;

    std::unique_ptr<ApiKeyCardModel> openrouterModel;
    std::optional<QString> revokeKeyResult;
    std::unique_ptr<LogOutModel> logOutModel;
    std::optional<QString> updateCheckResult;
    std::optional<bool> forfeitCheckboxValue;
    std::unique_ptr<DeleteAccountModel> deleteAccountModel;
    std::optional<QString> deleteAccountResult;

    // Passes the call on to the children without destroying them; their memory goes with the
    // unique_ptr members. The page calls this after deleting its sections, so no section is left
    // using a disposed model.
    void dispose() override
    {
        // The null test covers a call made before initState() has filled the pointers.
        for (TesselModel *child : children())
            if (child)
                child->dispose();
    }

protected:
    // A new child model needs three edits: its field, its creation here and its entry in
    // children(). If the last is left out, the child is still freed but never gets its dispose()
    // call from this class.
    void initState(QWidget *context) override
    {
        navItem492b63a8Model1 = createModel<NavItem492b63a8Model>(context);
        navItem492b63a8Model2 = createModel<NavItem492b63a8Model>(context);
        navItem492b63a8Model3 = createModel<NavItem492b63a8Model>(context);
        manageapikeysModel = createModel<ManageapikeysModel>(context);
        buttonModel1 = createModel<NewSessionModel>(context);
        buttonModel2 = createModel<NewSessionModel>(context);
        buttonModel3 = createModel<NewSessionModel>(context);
        currentBalanceModel = createModel<ProfileStatModel>(context);
        monthlySpendModel = createModel<ProfileStatModel>(context);
        accountTypeModel = createModel<ProfileStatModel>(context);
        openrouterModel = createModel<ApiKeyCardModel>(context);
        logOutModel = createModel<LogOutModel>(context);
        deleteAccountModel = createModel<DeleteAccountModel>(context);
    }

private:
    // Borrowed pointers in a list built afresh on each call; they may be null and are valid only
    // while this model keeps its children.
    QList<TesselModel *> children() const
    {
        return {navItem492b63a8Model1.get(), navItem492b63a8Model2.get(), navItem492b63a8Model3.get(),
                manageapikeysModel.get(),    buttonModel1.get(),          buttonModel2.get(),
                buttonModel3.get(),          currentBalanceModel.get(),   monthlySpendModel.get(),
                accountTypeModel.get(),      openrouterModel.get(),       logOutModel.get(),
                deleteAccountModel.get()};
    }
};
