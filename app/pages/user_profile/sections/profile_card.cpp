/*
 * Shows the user's name, e-mail, country and account figures, and turns name and country into a
 * form while the model's editingProfile is set. The pills change that flag through updatePage(),
 * and refresh() reads it to decide what is visible. The constructor only builds the widgets and
 * applies the look, so values and visibility need a refresh() afterwards. What the user enters
 * reaches saveProfile() through the model. The country drop-down and the company card are made
 * only when first needed, so code that touches them has to allow for their absence.
 */
#include "profile_card.h"

#include "auth/auth_util.h"
#include "backend/schema/users_record.h"
#include "components/new_session/new_session.h"
#include "components/profile_stat/profile_stat.h"
#include "components/tap_area/tap_area.h"
#include "custom_code/functions/get_country_list.h"
#include "log_categories.h"
#include "pages/user_profile/sections/company_plan_card.h"
#include "pages/user_profile/sections/profile_layout.h"
#include "pages/user_profile/user_profile_model.h"
#include "platform_services.h"
#include "tessel/async_press.h"
#include "tessel/field_direction.h"
#include "tessel/internationalization.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_drop_down.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kNoticeMs = 4000;
// "Couldn't save your profile. Please try again."
const QString kSaveFailedKey = QStringLiteral("r5hq8v1z");

// Empty without a record, just as for a record with no type; refresh() treats both as an
// individual account.
QString accountTypeOf(const std::optional<UsersRecord> &record)
{
    return record ? record->accountType() : QString();
}

TapArea *pill(NewSessionModel *model, const std::function<void()> &rebuild, const QString &objectName, QWidget *parent)
{
    auto *area = new TapArea(new NewSession(wrapWithModel(model, rebuild), QString()), parent);
    area->setObjectName(objectName);
    // Maximum keeps the pill from growing beyond its size hint, so it stays as wide as its text
    // needs.
    area->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return area;
}

// Only for areas made by pill(), because the cast to NewSession is unchecked.
void setPillText(TapArea *area, const QString &text)
{
    static_cast<NewSession *>(area->content())->setText(text);
    area->setAccessibleName(text);
    // The new text changes the size hint that caps the pill's width; this tells the layout to ask
    // for it again.
    area->updateGeometry();
}

} // namespace

ProfileCard::ProfileCard(UserProfileModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("profileCard"));
    // A plain QWidget subclass paints the background and border of a style sheet only with this
    // attribute; applyLook() relies on it.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    column->addWidget(buildProfileBlock());
    column->addWidget(new ProfileDivider(this));
    column->addWidget(buildStatTiles());
    // Kept so that refresh() can append the company card below the tiles later.
    m_column = column;
    applyLook();
}

QWidget *ProfileCard::buildProfileBlock()
{
    auto *block = new QWidget(this);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_nameView = new TsLabel(block);
    m_nameView->setObjectName(QStringLiteral("profileName"));
    m_nameView->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The field holds the name known when the page opened; later document events leave
    // it alone.
    m_nameField = new QLineEdit(currentUserDisplayName(), block);
    m_nameField->setObjectName(QStringLiteral("displayNameField"));
    m_nameField->setFixedWidth(200);
    emptyFieldFollowsInterface(m_nameField);
    // saveProfile() reads the typed name through this model pointer, not through m_nameField. A
    // controller that the model already has is left in place.
    if (!m_model->displayNameTextController)
        m_model->displayNameTextController = m_nameField;
    m_email = new TsLabel(block);
    m_email->setObjectName(QStringLiteral("profileEmail"));
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_countryView = new TsLabel(block);
    m_countryView->setObjectName(QStringLiteral("profileCountry"));
    // An empty holder that keeps the drop-down's place in the column until ensureCountryDropDown()
    // fills it.
    m_countrySlot = new QWidget(block);
    auto *slot = new QHBoxLayout(m_countrySlot);
    slot->setContentsMargins(0, 0, 0, 0);

    const std::function<void()> rebuild = [this] { m_model->updatePage(); };
    m_editPill = pill(m_model->buttonModel1.get(), rebuild, QStringLiteral("editProfile"), block);
    m_savePill = pill(m_model->buttonModel2.get(), rebuild, QStringLiteral("saveProfile"), block);
    m_cancelPill = pill(m_model->buttonModel3.get(), rebuild, QStringLiteral("cancelEdit"), block);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(10);
    pills->addWidget(m_editPill);
    pills->addWidget(m_savePill);
    pills->addWidget(m_cancelPill);
    pills->addStretch(1);

    column->addWidget(m_nameView);
    column->addWidget(m_nameField, 0, Qt::AlignLeading);
    column->addWidget(m_email);
    column->addWidget(m_countryView);
    column->addWidget(m_countrySlot, 0, Qt::AlignLeading);
    column->addSpacing(4);
    column->addLayout(pills);

    connect(m_editPill, &TapArea::clicked, this, [this] {
        // Made before the flag is set, because refresh() shows the country slot only when the
        // drop-down exists.
        ensureCountryDropDown();
        m_model->updatePage([model = m_model] { model->editingProfile = true; });
    });
    connect(m_cancelPill, &TapArea::clicked, this,
            [this] { m_model->updatePage([model = m_model] { model->editingProfile = false; }); });
    connectGuardedPress(
        m_savePill, &TapArea::clicked, [this] { return saveProfile(); }, QStringLiteral("Save Profile"));
    return block;
}

QWidget *ProfileCard::buildStatTiles()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const std::function<void()> rebuild = [this] { m_model->updatePage(); };
    // Label and value start empty: applyLook() sets the labels, refresh() the values.
    m_balance = new ProfileStat(wrapWithModel(m_model->currentBalanceModel.get(), rebuild), QString(), QString(), row);
    m_spent = new ProfileStat(wrapWithModel(m_model->monthlySpendModel.get(), rebuild), QString(), QString(), row);
    m_accountType = new ProfileStat(wrapWithModel(m_model->accountTypeModel.get(), rebuild), QString(), QString(), row);
    m_balance->setObjectName(QStringLiteral("currentBalanceTile"));
    m_spent->setObjectName(QStringLiteral("totalSpentTile"));
    m_accountType->setObjectName(QStringLiteral("accountTypeTile"));
    // Equal stretch gives the tiles equal widths. When refresh() hides the two money tiles, the
    // account type tile takes the whole row.
    for (ProfileStat *tile : {m_balance, m_spent, m_accountType})
        layout->addWidget(tile, 1);
    return row;
}

// Builds the drop-down on the first edit and returns at once on later ones, so the choice it holds
// is not reset by opening the form again.
void ProfileCard::ensureCountryDropDown()
{
    if (m_countryDropDown)
        return;
    // The drop-down takes the stored country when it first shows and keeps its own
    // choice from then on.
    if (!m_model->countryValueController) {
        // The stored country is used only if the model has no value yet; a value already there
        // wins. Without a user record the value becomes an empty string, not an empty optional.
        if (!m_model->countryValue) {
            const std::optional<UsersRecord> &record = currentUserRecord();
            m_model->countryValue = record ? record->country() : QString();
        }
        // Owned by the model, while the drop-down only gets a plain pointer to it, so the
        // controller has to live as long as the drop-down uses it.
        m_model->countryValueController = std::make_unique<FormFieldController<QString>>(m_model->countryValue);
    }
    TesselDropDownOptions options;
    options.options = getCountryList();
    options.width = 200;
    options.height = 40;
    options.margin = QMargins(12, 4, 8, 4);
    // Copies each choice into the model's countryValue, which is what saveProfile() writes.
    options.onChanged = [this](const std::optional<QString> &value) {
        m_model->updatePage([model = m_model, value] { model->countryValue = value; });
    };
    m_countryDropDown = new TesselDropDown(m_model->countryValueController.get(), options, m_countrySlot);
    m_countryDropDown->setObjectName(QStringLiteral("countryDropDown"));
    m_countrySlot->layout()->addWidget(m_countryDropDown);
    // The constructor's applyLook() ran before the drop-down existed, so its hint, colours and
    // accessible name are set now.
    applyCountryDropDownLook();
}

void ProfileCard::applyCountryDropDownLook()
{
    if (!m_countryDropDown)
        return;
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    // Starts from the current options, so the country list, the sizes and onChanged survive; a
    // fresh set would drop them.
    TesselDropDownOptions options = m_countryDropDown->options();
    options.hintText = texts.getText(QStringLiteral("b19ija15"));
    options.fillColor = theme.secondaryBackground();
    options.textStyle = theme.bodyMedium();
    m_countryDropDown->setOptions(options);
    // Named by what it holds, not by its hint.
    m_countryDropDown->setAccessibleName(texts.getText(QStringLiteral("bpufkvke")));
}

// Writes the form to the user's document and closes it only on success. Name and country are read
// before the wait, so edits made while the update runs are not part of it.
QCoro::Task<void> ProfileCard::saveProfile()
{
    const QPointer<ProfileCard> self(this);
    const QPointer<UserProfileModel> model(m_model);
    const std::optional<DocumentReference> reference = currentUserReference();
    // Without a signed-in user nothing is written and the form stays open.
    if (!reference)
        co_return;
    // Only the name and the country; the rest of the document stays as it is.
    UsersRecordValues values;
    values.displayName = controllerText(model->displayNameTextController);
    values.country = model->countryValue;
    try {
        co_await PlatformServices::documents().update(reference->path, createUsersRecordData(values));
    } catch (const std::exception &error) {
        // The form stays open with what was typed, and the user learns that nothing was saved.
        qCWarning(lcUi).noquote() << QStringLiteral("Save Profile failed: ") + QString::fromUtf8(error.what());
        if (self)
            showNoticeSnackBar(self, TsLocalizations::of(self).getText(kSaveFailedKey), kNoticeMs);
        co_return;
    }
    // The card or its page can be gone after the wait, so the model is reached through its
    // QPointer. updatePage() clears the flag, and the form closes with the next refresh().
    if (model)
        model->updatePage([model] { model->editingProfile = false; });
}

void ProfileCard::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    // The selector names the card's object name, so the border and background do not spread to the
    // widgets inside it. HexArgb keeps the alpha of the theme's colours.
    setStyleSheet(QStringLiteral("QWidget#profileCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(theme.secondaryBackground().name(QColor::HexArgb), theme.alternate().name(QColor::HexArgb)));
    TextStyleHelper::override(theme.headlineSmall(), {.fontWeight = QFont::Bold}).applyTo(m_nameView);
    m_nameField->setPlaceholderText(texts.getText(QStringLiteral("04m7p3oj")));
    m_nameField->setAccessibleName(m_nameField->placeholderText());
    theme.bodyMedium().applyTo(m_nameField);
    TextStyleHelper::override(theme.bodyMedium(), {.color = theme.secondaryText()}).applyTo(m_email);
    theme.bodyMedium().applyTo(m_countryView);
    setPillText(m_editPill, texts.getText(QStringLiteral("u29q29pw")));
    setPillText(m_savePill, texts.getText(QStringLiteral("p9ngoe7y")));
    setPillText(m_cancelPill, texts.getText(QStringLiteral("h6568eq0")));
    m_balance->setLabel(texts.getText(QStringLiteral("12uvcf1o")));
    m_spent->setLabel(texts.getText(QStringLiteral("2426hbhy")));
    m_accountType->setLabel(texts.getText(QStringLiteral("bpoh3uyj")));
    alignTextToStart({m_nameView, m_email, m_countryView});
    // Does nothing until the first edit has made the drop-down.
    applyCountryDropDownLook();
}

// Brings the card in line with the user's record and the editing flag. It leaves the text of the
// name field alone, so a document event during editing does not overwrite what is being typed.
void ProfileCard::refresh()
{
    const std::optional<UsersRecord> &record = currentUserRecord();
    const QString accountType = accountTypeOf(record);
    const bool editing = m_model->editingProfile;

    m_nameView->setText(currentUserDisplayName());
    m_nameView->setVisible(!editing);
    m_nameField->setVisible(editing);
    m_email->setText(currentUserEmail());
    m_countryView->setText(record ? record->country() : QString());
    m_countryView->setVisible(!editing);
    // Needs the drop-down as well as the flag: if editingProfile is set without a tap on the edit
    // pill, the slot is empty and stays hidden.
    m_countrySlot->setVisible(editing && m_countryDropDown);
    m_savePill->setVisible(editing);
    m_cancelPill->setVisible(editing);

    // The money tiles belong to the individual accounts (also an unknown type).
    const bool companyAccount = accountType == QLatin1String("corp_admin")
        || accountType == QLatin1String("corp_member");
    m_balance->setVisible(!companyAccount);
    m_spent->setVisible(!companyAccount);
    // Set even while the tile is hidden, so the figure is current if the account type changes;
    // without a record it is 0.
    m_balance->setValue(formatNumber(record ? record->balance() : 0.0, QStringLiteral("$")));
    m_spent->setValue(formatNumber(record ? record->monthlySpend() : 0.0, QStringLiteral("$")));
    // An empty type gets a fixed label; any other is shown exactly as stored, so an admin reads
    // "corp_admin".
    m_accountType->setValue(accountType.isEmpty() ? QStringLiteral("Orvane Solo") : accountType);

    // Narrower than companyAccount: a "corp_member" sees neither the money tiles nor the company
    // card, a "corp_admin" sees only the card, and other types see only the tiles.
    const bool showCompany = accountType == QLatin1String("corp_admin");
    // Made when first needed: it follows the company's document from then on.
    if (showCompany && !m_companyCard) {
        m_companyCard = new CompanyPlanCard(m_model, this);
        m_column->addWidget(m_companyCard);
    }
    if (m_companyCard) {
        // A card that was made once is hidden, not deleted, when the user is no longer an admin.
        // It keeps its own connection to the user's document and goes on following the company id.
        m_companyCard->setVisible(showCompany);
        if (showCompany)
            m_companyCard->refresh();
    }
}
