/*
 * Builds the create-account form and runs its one action. The constructor takes the field
 * controllers from the model, fills the shared frame from top to bottom, and then calls
 * applyLook() and refresh() to bring the theme, the language and the password visibility into the
 * widgets. The button starts createAccount(), a coroutine that compares the passwords, creates the
 * account, writes the user's document, asks for the verification e-mail and moves on. The page can
 * close during a wait, so callbacks and coroutine keep a guarded pointer to it.
 */
#include "orvane_auth_flow/auth_3_create/auth_3_create_widget.h"

#include "auth/auth_util.h"
#include "auth/firebase_auth_manager.h"
#include "backend/schema/users_record.h"
#include "custom_code/functions/get_country_list.h"
#include "orvane_auth_flow/auth_frame/auth_frame.h"
#include "orvane_auth_flow/auth_frame/auth_text_field.h"
#include "platform_services.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_drop_down.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"

#include <QVBoxLayout>

namespace {

// Returns the field's line edit and makes one only when the model holds none. A new edit has no
// parent yet; the model's pointer turns null by itself when the edit is deleted elsewhere.
QLineEdit *ensureController(QPointer<QLineEdit> &controller)
{
    if (!controller)
        controller = new QLineEdit;
    return controller;
}

} // namespace

Auth3Create::Auth3Create(QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<Auth3CreateModel>(this))
{
    setObjectName(QStringLiteral("Auth3Create"));
    m_frame = new AuthFrame(QStringLiteral("7nwhf1kk"), AuthFrame::CardEntrance::CreateAccount,
                            m_containerOnPageLoadAnimation, this);
    createAnimation(m_containerOnPageLoadAnimation, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_frame->addTitle(QStringLiteral("vr0mjf7h"));
    m_frame->addSubtitle(QStringLiteral("be8km6ji"));
    AuthTextField *fullName = m_frame->addTextField(QStringLiteral("kdrs6kdz"), ensureController(m_model->fullNameTextController));

    // Starts from the model's country, so that the drop-down and countryValue agree from the
    // outset.
    if (!m_model->countryValueController)
        m_model->countryValueController = std::make_unique<FormFieldController<QString>>(m_model->countryValue);
    const TesselTheme &theme = TesselTheme::of(this);
    TesselDropDownOptions country;
    country.hintText = m_frame->text(QStringLiteral("k0x9c5a4"));
    country.searchHintText = m_frame->text(QStringLiteral("m0psvg9h"));
    country.options = getCountryList();
    const QPointer<Auth3Create> self(this);
    country.onChanged = [self](const std::optional<QString> &value) {
        safeSetState(self, [self, value] { self->m_model->countryValue = value; });
    };
    country.width = 200;
    country.height = 40;
    country.fillColor = theme.secondaryBackground();
    country.textStyle = theme.bodyMedium();
    country.searchTextStyle = theme.bodyMedium();
    country.searchHintTextStyle = theme.labelMedium();
    country.margin = QMargins(12, 4, 12, 4);
    country.isSearchable = true;
    m_country = new TesselDropDown(m_model->countryValueController.get(), country);
    m_frame->addWidget(m_country, Qt::AlignLeading);

    QLineEdit *email = ensureController(m_model->emailAddressTextController);
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_frame->addTextField(QStringLiteral("gps7ewtp"), email);
    m_password = m_frame->addPasswordField(QStringLiteral("cjimg5hp"), ensureController(m_model->passwordTextController), [self] {
        safeSetState(self, [self] { self->m_model->passwordVisibility = !self->m_model->passwordVisibility; });
    });
    m_passwordConfirm = m_frame->addPasswordField(QStringLiteral("1j9ox8wq"), ensureController(m_model->passwordConfirmTextController), [self] {
        safeSetState(self, [self] { self->m_model->passwordConfirmVisibility = !self->m_model->passwordConfirmVisibility; });
    });
    m_createButton = m_frame->addButton(QStringLiteral("e56bqkdf"), [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->createAccount();
    });
    m_frame->addLink(QStringLiteral("yjczd8sq"), QStringLiteral("ef9kuqiy"), QStringLiteral("auth_3_Login"));
    m_frame->addDivider();
    m_frame->focusOnOpen(fullName->input());
    // Both calls come last because they use m_country and the two password fields, which must
    // exist by then.
    applyLook();
    refresh();
}

Auth3Create::~Auth3Create()
{
    m_model->maybeDispose();
}

// Works on a copy of the drop-down's current options, so the country list, the callback, the size
// and the margins given in the constructor stay as they are. Only the two hints and the theme's
// colour and text styles are read afresh.
void Auth3Create::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    TesselDropDownOptions country = m_country->options();
    country.hintText = m_frame->text(QStringLiteral("k0x9c5a4"));
    country.searchHintText = m_frame->text(QStringLiteral("m0psvg9h"));
    country.fillColor = theme.secondaryBackground();
    country.textStyle = theme.bodyMedium();
    country.searchTextStyle = theme.bodyMedium();
    country.searchHintTextStyle = theme.labelMedium();
    m_country->setOptions(country);
}

// The toggle callbacks change only the model's flags; this step carries them to the fields.
void Auth3Create::refresh()
{
    m_password->setTextVisible(m_model->passwordVisibility);
    m_passwordConfirm->setTextVisible(m_model->passwordConfirmVisibility);
}

QCoro::Task<void> Auth3Create::createAccount()
{
    const QPointer<Auth3Create> self(this);
    // Held to the end, so that the new user's sign-in does not rebuild the routes under
    // the running action; the page moves on by itself.
    const PreparedAuthEvent authEvent = prepareAuthEvent(this);
    const QString password = m_model->passwordTextController->text();
    // Compared exactly, before anything is sent: "Abc1" and "abc1" differ in case and stop here,
    // while two empty fields count as equal.
    if (password != m_model->passwordConfirmTextController->text()) {
        showPlainSnackBar(this, QStringLiteral("Passwords don't match!"));
        co_return;
    }
    // Copied before the first wait. The page and its line edits may be gone when the account call
    // returns, and the name and the country must still reach the new user's document.
    const QString email = m_model->emailAddressTextController->text();
    const QString displayName = m_model->fullNameTextController->text();
    const std::optional<QString> country = m_model->countryValue;

    const std::optional<BaseAuthUser> user =
        co_await FirebaseAuthManager::instance().createAccountWithEmail(this, email, password);
    if (!user)
        co_return;

    // From here on the work is finished even if the page has closed, so these steps use only local
    // copies and no member of the page.
    UsersRecordValues values;
    values.displayName = displayName;
    values.country = country;
    co_await PlatformServices::documents().update(QStringLiteral("users/") + user->uid().value_or(QString()), createUsersRecordData(values));
    co_await sendVerificationEmail();
    goNamedAuth(self, QStringLiteral("auth_3_verifyemail"), !self.isNull());
}
