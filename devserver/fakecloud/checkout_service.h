#pragma once

#include "billing_state.h"
#include "fake_cloud_server.h"

#include <memory>

namespace fakecloud {

// The loopback checkout pages that the checkout callables hand out:
//   GET  <prefix>/<id>   a page with the purchase and a Pay button that posts to it
//   POST <prefix>/<id>   pays it (once), as the payment provider's hook would
class CheckoutService : public FakeService
{
public:
    explicit CheckoutService(std::shared_ptr<BillingState> state);

    static QByteArray defaultPrefix() { return "/checkout"; }

    ReplyScript handle(const HttpRequest &request, const QByteArray &subPath) override;

private:
    std::shared_ptr<BillingState> m_state;
};

} // namespace fakecloud
