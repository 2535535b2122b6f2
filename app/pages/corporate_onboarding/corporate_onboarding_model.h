#pragma once

#include "components/api_input/api_input_model.h"
#include "custom_code/actions/company_checkout.h"
#include "pages/corporate_onboarding/feature_item.h"
#include "pages/corporate_onboarding/step_node.h"
#include "tessel/tessel_model.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <optional>

// The state of one visit of the corporate onboarding: every visit starts at the Plan step
// with annual billing. The text fields' inputs belong to the page's widgets; the model
// keeps hold of them so their texts survive while other steps show.
class CorporateOnboardingModel : public TesselModel
{
public:
    int currentStep = 1; // 1 Plan, 2 Company, 3 Payment, 4 Key, 5 Ready
    bool isAnnual = true;
    bool keyConfigured = false;
    QString companyDomain = QStringLiteral("Not Set");
    std::array<std::unique_ptr<StepNodeModel>, 5> stepNodeModels;
    std::array<std::unique_ptr<FeatureItemModel>, 6> featureItemModels;
    QPointer<QLineEdit> companyNameTextController;
    QPointer<QLineEdit> domainTextController;
    // What the Payment step has set up: the company written, its checkout and whether it
    // turned active. Shared with a run still waiting, which may outlast the page.
    std::shared_ptr<CompanyCheckoutState> companyCheckout = std::make_shared<CompanyCheckoutState>();
    // The Key step's input; the typed key lives only in its text controller.
    std::unique_ptr<ApiInputModel> openrouterModel;
    std::optional<QString> saveKeyResult;

    void dispose() override
    {
        for (auto &model : stepNodeModels)
            model->dispose();
        for (auto &model : featureItemModels)
            model->dispose();
        openrouterModel->dispose();
    }

protected:
    void initState(QWidget *context) override
    {
        for (auto &model : stepNodeModels)
            model = createModel<StepNodeModel>(context);
        for (auto &model : featureItemModels)
            model = createModel<FeatureItemModel>(context);
        openrouterModel = createModel<ApiInputModel>(context);
    }
};
