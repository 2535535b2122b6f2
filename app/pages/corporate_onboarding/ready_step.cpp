/*
 * Shows the outcome of the corporate sign-up: plan, seats, domain and key status in tiles, a
 * sign-up text and a button that leads to the workspace. The constructor builds the widgets
 * without texts and ends in applyLook(), which sets translated texts, fonts and colours and then
 * calls refresh(). refresh() writes just the four value labels, read afresh from the wizard's
 * model, so new data can be shown without restyling the page.
 */
#include "ready_step.h"

#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "tessel/nav/nav.h"
#include "tessel/ts_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The round badge with the check circle.
class CheckBadge : public QWidget
{
public:
    explicit CheckBadge(QWidget *parent) : QWidget(parent) { setFixedSize(80, 80); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(TesselTheme::readyHalo());
        painter.drawEllipse(rect());
        // The glyph box is centred by hand: 16 + 48 + 16 makes the 80 pixels of the fixed size, so
        // another badge size needs new numbers here too. The closing false stands where the step
        // indicator passes isRightToLeft(): this glyph does not follow the layout direction.
        paintGlyph(painter, QRectF(16, 16, 48, 48), TsGlyph::CheckCircle, TesselTheme::brandBlue(), false);
    }
};

// A tile of lines, each a caption and its value; `inLine` puts the value after the
// caption, otherwise under it.
QWidget *makeTile(QWidget *parent, const QList<QPair<QLabel *, QLabel *>> &lines, bool inLine)
{
    auto *tile = new QWidget(parent);
    // applyLook() uses this name as the style sheet's selector, which keeps the border and
    // background off the labels inside. Change the name in both places together.
    tile->setObjectName(QStringLiteral("readyTile"));
    tile->setAttribute(Qt::WA_StyledBackground, true);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    for (const auto &[caption, value] : lines) {
        // The labels arrive as children of the step and move to the tile, which from then on
        // deletes them; the step keeps plain pointers for setting texts.
        caption->setParent(tile);
        value->setParent(tile);
        value->setWordWrap(true);
        if (inLine) {
            auto *row = new QHBoxLayout;
            row->setSpacing(6);
            // Caption and value get text styles of different sizes, so they are lined up on the
            // baseline; stretch 1 leaves the value the rest of the row to wrap in.
            row->addWidget(caption, 0, Qt::AlignBaseline);
            row->addWidget(value, 1, Qt::AlignBaseline);
            column->addLayout(row);
        } else {
            column->addWidget(caption);
            column->addWidget(value);
        }
    }
    // The tiles share one row, so a tile with less content gets spare height; the stretch takes it
    // and keeps the lines at the top.
    column->addStretch(1);
    return tile;
}

} // namespace

ReadyStep::ReadyStep(CorporateOnboarding *page) : OnboardingSection(page, 4)
{
    m_badge = new CheckBadge(this);
    column()->addWidget(animateOnPageLoad(m_badge, page->containerOnPageLoadAnimation), 0, Qt::AlignHCenter);
    m_title = onboardingLabel(this, true);
    m_title->setAlignment(Qt::AlignHCenter);
    column()->addWidget(m_title);

    m_planCaption = onboardingLabel(this);
    m_planValue = onboardingLabel(this);
    m_maxUsersCaption = onboardingLabel(this);
    m_maxUsersValue = onboardingLabel(this);
    m_domainCaption = onboardingLabel(this);
    m_domainValue = onboardingLabel(this);
    m_apiStatusCaption = onboardingLabel(this);
    m_apiStatusValue = onboardingLabel(this);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    // makeTile() uses the labels at once, so they must all have been created above.
    m_tiles = {makeTile(this, {{m_planCaption, m_planValue}, {m_maxUsersCaption, m_maxUsersValue}}, true),
               makeTile(this, {{m_domainCaption, m_domainValue}}, false),
               makeTile(this, {{m_apiStatusCaption, m_apiStatusValue}}, false)};
    for (QWidget *tile : m_tiles)
        tiles->addWidget(tile, 1);
    column()->addLayout(tiles);

    m_signUpPanel = new QWidget(this);
    m_signUpPanel->setObjectName(QStringLiteral("signUpPanel"));
    m_signUpPanel->setAttribute(Qt::WA_StyledBackground, true);
    auto *panelLayout = new QVBoxLayout(m_signUpPanel);
    panelLayout->setContentsMargins(16, 16, 16, 16);
    m_signUpText = onboardingLabel(m_signUpPanel, true);
    panelLayout->addWidget(m_signUpText);
    column()->addWidget(m_signUpPanel);
    column()->addStretch(1);

    // A press that is handled after the step is gone finds a null pointer here and does nothing.
    const QPointer<ReadyStep> self(this);
    m_finish = new TsButton(
        QString(),
        [self]() -> QCoro::Task<void> {
            if (self)
                goNamed(self, QStringLiteral("MultiPromptWorkspace"));
            co_return;
        },
        onboardingButtonOptions(TesselTheme::of(page)), this);
    column()->addWidget(m_finish, 0, Qt::AlignTrailing);
    // Comes last because it touches nearly every widget created above.
    applyLook();
}

void ReadyStep::applyLook()
{
    OnboardingSection::applyLook();
    const TesselTheme &theme = TesselTheme::of(this);
    m_title->setText(text(QStringLiteral("rpxwmj03")));
    TextStyleHelper::override(theme.headlineSmall(), {.fontWeight = QFont::Bold}).applyTo(m_title);
    // The colours go in as HexArgb because the plain name() would drop their alpha.
    const QString panelStyle = QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }");
    for (QWidget *tile : m_tiles)
        tile->setStyleSheet(panelStyle.arg(QStringLiteral("readyTile"), theme.primaryBackground().name(QColor::HexArgb),
                                           theme.alternate().name(QColor::HexArgb)));
    m_signUpPanel->setStyleSheet(panelStyle.arg(QStringLiteral("signUpPanel"),
                                                theme.primaryBackground().name(QColor::HexArgb),
                                                theme.alternate().name(QColor::HexArgb)));
    m_planCaption->setText(text(QStringLiteral("7ncvvpeu")));
    m_maxUsersCaption->setText(text(QStringLiteral("zd2e5cqe")));
    m_domainCaption->setText(text(QStringLiteral("zf8j69em")));
    m_apiStatusCaption->setText(text(QStringLiteral("ryl4chkb")));
    for (QLabel *caption : {m_planCaption, m_maxUsersCaption, m_domainCaption, m_apiStatusCaption})
        TextStyleHelper::override(theme.bodySmall(), {.color = theme.secondaryText()}).applyTo(caption);
    for (QLabel *value : {m_planValue, m_maxUsersValue, m_domainValue, m_apiStatusValue})
        TextStyleHelper::override(theme.titleMedium(), {.fontWeight = QFont::DemiBold}).applyTo(value);
    m_signUpText->setText(text(QStringLiteral("houp0jab")));
    theme.bodyMedium().applyTo(m_signUpText);
    m_finish->setOptions(onboardingButtonOptions(theme));
    m_finish->setText(text(QStringLiteral("c1okzwbt")));
    m_finish->setAccessibleName(m_finish->text());
    refresh();
}

void ReadyStep::refresh()
{
    // The model and its companyCheckout must exist before the step is built, as the constructor
    // already gets here through applyLook().
    const CorporateOnboardingModel *wizard = model();
    const CompanyCheckoutState &company = *wizard->companyCheckout;
    // The plan the service activated, once read: a company taken over from an earlier visit
    // may have been written with another plan than the one its new checkout bought.
    QString plan = company.activatedCompany ? company.activatedCompany->plan() : QString();
    // An activated company with an empty plan also falls back to the new company's plan; if that
    // is missing or empty too, the tile shows "-".
    if (plan.isEmpty() && company.newCompany)
        plan = company.newCompany->plan();
    m_planValue->setText(plan.isEmpty() ? QStringLiteral("-") : plan);
    // Seats have no such fallback: until the activated company is read the tile shows 0, even
    // beside a plan name.
    const qint64 seats = company.activatedCompany ? company.activatedCompany->maxSeats() : 0;
    m_maxUsersValue->setText(QString::number(seats));
    m_domainValue->setText(wizard->companyDomain.isEmpty() ? QStringLiteral("acme.com") : wizard->companyDomain);
    m_apiStatusValue->setText(wizard->keyConfigured ? QStringLiteral("Configured (BYOK)")
                                                    : QStringLiteral("Key Missing"));
}
