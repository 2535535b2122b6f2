/*
 * Shows the pay page of a checkout on GET and settles it on POST, with the form posting back to
 * the page's own address. The checkout is looked up in the shared BillingState, and
 * completeCheckout there makes the changes to the documents.
 */
#include "checkout_service.h"

#include <QUrl>

namespace fakecloud {

CheckoutService::CheckoutService(std::shared_ptr<BillingState> state)
    : m_state(std::move(state))
{
}

ReplyScript CheckoutService::handle(const HttpRequest &request, const QByteArray &subPath)
{
    if (request.method != "GET" && request.method != "POST")
        return ReplyScript::full(405, "text/plain", "Method Not Allowed");
    // The leading slash makes an empty first part, so "/cs_demo_1" gives two parts with the id
    // second. A longer path has more parts and gets 404, and value(1) gives an empty id when there
    // is no second part.
    const QList<QByteArray> parts = subPath.split('/');
    const QString id = QUrl::fromPercentEncoding(parts.value(1));
    const std::optional<BillingState::Checkout> checkout = m_state->checkout(id);
    if (!checkout || parts.size() != 2)
        return ReplyScript::full(404, "text/plain", "Not Found");

    if (request.method == "POST") {
        // The id is known to exist by now, so false means it was paid before. Posting again still
        // answers 200 but adds nothing.
        const bool paid = m_state->completeCheckout(id);
        return ReplyScript::full(200, "text/html; charset=utf-8",
                                 paid ? "<html><body><p>Payment received. You can go back to Orvane.</p></body></html>"
                                      : "<html><body><p>This checkout was already paid.</p></body></html>");
    }
    const QString what = checkout->companyId.isEmpty()
                             ? QStringLiteral("US$%1 of credits").arg(checkout->creditAmount, 0, 'f', 2)
                             : QStringLiteral("plan %1 (%2)")
                                   .arg(checkout->plan.toHtmlEscaped(),
                                        checkout->isAnnual ? QStringLiteral("yearly") : QStringLiteral("monthly"));
    // Both values are filled in by one arg() call, so a "%2" inside the plan name is not taken for
    // the form's address.
    const QString page = QStringLiteral("<html><body><h1>Demo checkout</h1><p>%1</p>"
                                        "<form method=\"post\" action=\"%2\"><button type=\"submit\">Pay</button></form>"
                                        "</body></html>")
                             .arg(what, QString::fromLatin1(QUrl::toPercentEncoding(id)));
    return ReplyScript::full(200, "text/html; charset=utf-8", page.toUtf8());
}

} // namespace fakecloud
