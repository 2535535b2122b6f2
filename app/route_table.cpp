/*
 * Maps route names and paths to the pages they open and builds the router from that table. Table
 * entries hold functions that produce page content, so no page is created while the table is being
 * built. Most entries ignore their parameters; the root chooses by sign-in state, and corporate
 * onboarding passes three text parameters to its page. The root's choice also serves as the
 * router's fallback.
 */
#include "route_table.h"

#include "orvane_auth_flow/auth_3_create/auth_3_create_widget.h"
#include "orvane_auth_flow/auth_3_forgot_password/auth_3_forgot_password_widget.h"
#include "orvane_auth_flow/auth_3_login/auth_3_login_widget.h"
#include "orvane_auth_flow/auth_3_verifyemail/auth_3_verifyemail_widget.h"
#include "pages/auth_gate/auth_gate_widget.h"
#include "pages/chat_history/chat_history_widget.h"
#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_widget.h"
#include "pages/payment_page/payment_page_widget.h"
#include "pages/user_profile/user_profile_widget.h"
#include "tessel/nav/nav.h"

namespace {

// For pages that need nothing from the location: the parameters are accepted to fit the route's
// function type and then dropped.
template<typename Page>
TsRoute plainRoute(const char *name, const char *path)
{
    return {QString::fromLatin1(name), QString::fromLatin1(path), false, [](const TsParameters &) { return pageOf<Page>(); }};
}

// The sign-in state is read each time the returned function runs, not when the table is built, so
// the same entry gives a different page after signing in or out. The notifier is captured by
// reference and must outlive the routes.
std::function<TsPageContent(const TsParameters &)> rootChoice(AppStateNotifier &notifier)
{
    return [&notifier](const TsParameters &) { return notifier.loggedIn() ? pageOf<AuthGate>() : pageOf<Auth3Create>(); };
}

// Reads the parameters at once but leaves creating the page to the returned function. The values
// stay optional, so the page itself has to deal with a missing one.
TsPageContent corporateOnboarding(const TsParameters &parameters)
{
    const std::optional<QString> selectedPlan = parameters.getText(QStringLiteral("selectedPlan"));
    const std::optional<QString> selectedPlanYearly = parameters.getText(QStringLiteral("selectedPlanYearly"));
    const std::optional<QString> planKey = parameters.getText(QStringLiteral("planKey"));
    // Captures by copy, because the local values are gone by the time the inner function creates
    // the page.
    return {CorporateOnboarding::staticMetaObject.className(),
            [=] { return new CorporateOnboarding(selectedPlan, selectedPlanYearly, planKey); }};
}

} // namespace

QList<TsRoute> appRoutes(AppStateNotifier &notifier)
{
    return {
        {QStringLiteral("_initialize"), QStringLiteral("/"), false, rootChoice(notifier)},
        plainRoute<MultiPromptWorkspace>("MultiPromptWorkspace", "/multiPromptWorkspace"),
        plainRoute<ChatHistory>("ChatHistory", "/chatHistory"),
        plainRoute<UserProfile>("UserProfile", "/userProfile"),
        plainRoute<Auth3Create>("auth_3_Create", "/auth3Create"),
        plainRoute<Auth3Login>("auth_3_Login", "/auth3Login"),
        plainRoute<Auth3ForgotPassword>("auth_3_ForgotPassword", "/auth3ForgotPassword"),
        plainRoute<PaymentPage>("PaymentPage", "/paymentPage"),
        {QStringLiteral("CorporateOnboarding"), QStringLiteral("/corporateOnboarding"), false, &corporateOnboarding},
        plainRoute<AuthGate>("AuthGate", "/authGate"),
        plainRoute<Auth3Verifyemail>("auth_3_verifyemail", "/auth3Verifyemail"),
    };
}

// The router is given the notifier and the address of the route observer, not copies, so both must
// live as long as it does.
std::unique_ptr<TsRouter> createRouter(AppStateNotifier &notifier)
{
    return std::make_unique<TsRouter>(appRoutes(notifier), notifier, rootChoice(notifier), QStringLiteral("/"),
                                      QList<TsRouteObserver *>{&routeObserver()});
}
