/*
 * Asks for a company name and a domain, and moves the onboarding on once both hold text. The
 * button runs continueToPayment, which checks the two fields, stores the domain in the page's
 * model and then changes the step. The line edits themselves are also held by that model, so this
 * step and the model refer to the same widgets. The constructor creates the widgets without texts,
 * and applyLook fills in texts and styles.
 */
#include "company_step.h"

#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "tessel/field_direction.h"
#include "tessel/notice_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *makeField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFixedWidth(300);
    field->setFixedHeight(44);
    emptyFieldFollowsInterface(field);
    return field;
}

void styleField(QLineEdit *field, const TesselTheme &theme)
{
    theme.bodyMedium().applyTo(field);
    // The colours fill %1 to %4 in this order: background, text, border, and the border while the
    // field has focus.
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                       " padding: 0 12px; } QLineEdit:focus { border-color: %4; }")
            .arg(theme.secondaryBackground().name(QColor::HexArgb), theme.primaryText().name(QColor::HexArgb),
                 theme.secondaryText().name(QColor::HexArgb), TesselTheme::brandBlue().name(QColor::HexArgb)));
}

} // namespace

// The section index counts from 0, so the second step passes 1.
CompanyStep::CompanyStep(CorporateOnboarding *page) : OnboardingSection(page, 1)
{
    m_title = onboardingLabel(this, true);
    m_subtitle = onboardingLabel(this, true);
    column()->addWidget(m_title);
    column()->addWidget(m_subtitle);
    // A field already in the model is used as it is, with whatever was typed in it; a new one is
    // made only when there is none. The members below are then read back from the model, which
    // covers both cases.
    if (!model()->companyNameTextController)
        model()->companyNameTextController = makeField(this);
    if (!model()->domainTextController)
        model()->domainTextController = makeField(this);
    m_companyName = model()->companyNameTextController;
    m_domain = model()->domainTextController;
    column()->addWidget(m_companyName);
    column()->addWidget(m_domain);
    m_continue = new TsButton(
        QString(),
        [this]() -> QCoro::Task<void> {
            // The work is synchronous, but the button takes an action that returns a task, so it
            // is wrapped in a coroutine that ends at once.
            continueToPayment();
            co_return;
        },
        onboardingButtonOptions(TesselTheme::of(page)), this);
    column()->addWidget(m_continue, 0, Qt::AlignTrailing);
    column()->addStretch(1);
    // Comes last because it writes to each of the labels, fields and the button made above.
    applyLook();
}

void CompanyStep::continueToPayment()
{
    const QString name = m_companyName->text();
    const QString domain = m_domain->text();
    // Nothing has been stored yet, so a refused Continue leaves the model's companyDomain and the
    // current step as they were.
    if (name.isEmpty() || domain.isEmpty()) {
        showNoticeSnackBar(this, QStringLiteral("\"Please enter both your company name and corporate domain.\""), 4000);
        return;
    }
    // Stored before the step changes, so the domain is in place when goToStep runs. The name is
    // not copied and stays readable through the model's companyNameTextController.
    model()->companyDomain = domain;
    goToStep(3);
}

void CompanyStep::applyLook()
{
    OnboardingSection::applyLook();
    const TesselTheme &theme = TesselTheme::of(this);
    m_title->setText(text(QStringLiteral("f8q1odo2")));
    TextStyleHelper::override(theme.headlineSmall(), {.fontWeight = QFont::Bold}).applyTo(m_title);
    m_subtitle->setText(text(QStringLiteral("iuqv9rya")));
    TextStyleHelper::override(theme.bodyMedium(), {.color = TesselTheme::brandBlue()}).applyTo(m_subtitle);
    m_companyName->setPlaceholderText(text(QStringLiteral("4w4h6l7x")));
    // The fields have no label of their own, so the placeholder also serves as the name for screen
    // readers.
    m_companyName->setAccessibleName(m_companyName->placeholderText());
    m_domain->setPlaceholderText(text(QStringLiteral("yhh769oj")));
    m_domain->setAccessibleName(m_domain->placeholderText());
    styleField(m_companyName, theme);
    styleField(m_domain, theme);
    m_continue->setOptions(onboardingButtonOptions(theme));
    m_continue->setText(text(QStringLiteral("74orivup")));
    m_continue->setAccessibleName(m_continue->text());
}
