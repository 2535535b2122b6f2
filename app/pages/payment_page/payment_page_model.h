#pragma once

#include "components/balance_card/balance_card_model.h"
#include "components/corp_card/corp_card_model.h"
#include "components/corp_card_full/corp_card_full_model.h"
#include "components/package_card/package_card_model.h"
#include "tessel/tessel_model.h"

#include <QString>
#include <memory>
#include <optional>

class PaymentPageModel : public TesselModel
{
public:
    // True once a custom amount was taken from the field; a package tap clears it.
    bool customAmountInUse = false;
    // The credit to buy in US dollars, sent to the checkout as it is.
    double creditAmount = 25.0;
    std::unique_ptr<BalanceCardModel> balanceCardModel;
    std::unique_ptr<PackageCardModel> packageCardModel1;
    std::unique_ptr<PackageCardModel> packageCardModel2;
    std::unique_ptr<PackageCardModel> packageCardModel3;
    // The address the last checkout call gave.
    std::optional<QString> checkoutUrl;
    std::unique_ptr<CorpCardModel> corpCardModel;
    std::unique_ptr<CorpCardFULLModel> corpCardFULLModel1;
    std::unique_ptr<CorpCardFULLModel> corpCardFULLModel2;
    std::unique_ptr<CorpCardFULLModel> corpCardFULLModel3;

protected:
    void initState(QWidget *context) override
    {
        balanceCardModel = createModel<BalanceCardModel>(context);
        packageCardModel1 = createModel<PackageCardModel>(context);
        packageCardModel2 = createModel<PackageCardModel>(context);
        packageCardModel3 = createModel<PackageCardModel>(context);
        corpCardModel = createModel<CorpCardModel>(context);
        corpCardFULLModel1 = createModel<CorpCardFULLModel>(context);
        corpCardFULLModel2 = createModel<CorpCardFULLModel>(context);
        corpCardFULLModel3 = createModel<CorpCardFULLModel>(context);
    }
};
