/*
 * Lets the user pick a credit amount from a package or type one, shows its price and starts the
 * checkout. Both ways write creditAmount and customAmountInUse in the page's model, and refresh
 * draws the selection, the sums and the field's border from them. Typing waits on a timer, which a
 * package tap cancels and the checkout cuts short, so the latest choice counts. The constructor
 * must build both panels before it connects the field and calls applyLook, which use the widgets
 * made there.
 */
#include "credit_column.h"

#include "app_timings.h"
#include "auth/auth_util.h"
#include "components/action_feedback.h"
#include "components/auth_user_stream/auth_user_stream.h"
#include "components/balance_card/balance_card.h"
#include "components/package_card/package_card.h"
#include "custom_code/actions/checkout_page.h"
#include "custom_code/functions/bidi_isolate.h"
#include "custom_code/functions/credit_price.h"
#include "detached_task.h"
#include "payment_page_model.h"
#include "tessel/field_direction.h"
#include "tessel/internationalization.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// price is the text on the card, amount the number that is compared and sent to the checkout; a
// change to one needs the same change to the other.
struct Package
{
    const char *title;
    const char *price;
    double amount;
};
// The order is shared with the card models and with m_packages: refresh compares card i with entry
// i.
constexpr Package kPackages[] = {{"Starter", "$20", 20}, {"Popular", "$35", 35}, {"Best Value", "$50", 50}};

QFrame *makePanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    // The style sheet selects by this name, so its fill and border stay off the frames inside the
    // panel; labels are QFrames too.
    panel->setObjectName(QStringLiteral("panel"));
    return panel;
}

void stylePanel(QWidget *panel, const QColor &fill, const QColor &border)
{
    // The colours are written with their alpha: a transparent fill becomes #00000000, where the
    // plain form would give an opaque black.
    panel->setStyleSheet(QStringLiteral("QFrame#panel { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
}

QFrame *makeDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // The line has no frame shape; what is seen is its background, in the Window colour that
    // colourDivider sets.
    line->setAutoFillBackground(true);
    return line;
}

void colourDivider(QFrame *line, const QColor &colour)
{
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
}

} // namespace

CreditColumn::CreditColumn(PaymentPageModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_heading(new TsLabel(this))
    , m_balanceCard(new BalanceCard(wrapWithModel(model->balanceCardModel.get(), refreshRequest(this)), this))
    , m_about(new TsLabel)
    , m_aboutBox(makePanel(this))
{
    setObjectName(QStringLiteral("CreditColumn"));
    m_heading->setWordWrap(true);
    m_about->setWordWrap(true);
    auto *aboutLayout = new QVBoxLayout(m_aboutBox);
    aboutLayout->setContentsMargins(16, 10, 16, 10);
    // The label was made without a parent; adding it to this layout puts it inside the box, which
    // then owns it.
    aboutLayout->addWidget(m_about);
    // 108 high, and higher where the column is so narrow that its lines need more.
    m_aboutBox->setMinimumHeight(108);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(16);
    cards->addWidget(m_balanceCard, 1);
    cards->addWidget(m_aboutBox, 1);

    // Guards the builder below: without the column it still returns a label, only an unstyled one.
    QPointer<CreditColumn> self(this);
    m_starterCredit = new AuthUserStream(
        [self]() -> QWidget * {
            // A missing document gives an amount of 0 here, and refresh hides the line in that
            // case.
            const std::optional<UsersRecord> &record = currentUserRecord();
            auto *label = new TsLabel(QStringLiteral("US$") + formatNumber(record ? record->starterCreditAmount() : 0.0)
                                      + QStringLiteral(" Starter Credit Applied"));
            if (self)
                TextStyleHelper::override(TesselTheme::of(self).bodyMedium(),
                                          {.color = TesselTheme::of(self).primary(), .fontWeight = QFont::Bold})
                    .applyTo(label);
            return label;
        },
        this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    column->addWidget(m_heading);
    column->addLayout(cards);
    // The line's place is kept while it is hidden, so that its coming does not move the
    // packages and the checkout under the pointer.
    QSizePolicy keepPlace = m_starterCredit->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_starterCredit->setSizePolicy(keepPlace);
    column->addWidget(m_starterCredit, 0, Qt::AlignLeading);
    column->addWidget(buildPackagePanel());
    column->addWidget(buildSummaryPanel());
    column->addStretch(1);

    // A repeating timer would take the same text again and again, and repeat the minimum notice
    // with it.
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, &CreditColumn::takeCustomAmount);
    // Every change starts the wait again; the amount is taken once typing pauses.
    connect(m_customAmount, &QLineEdit::textChanged, this,
            [this] { m_debounce.start(appTimings().customAmountDebounceMs); });
    applyLook();
}

// Besides returning the panel, this sets m_customAmount, m_divider, m_selectPackage and
// m_packages, which applyLook and refresh use without a null check.
QWidget *CreditColumn::buildPackagePanel()
{
    m_packagePanel = makePanel(this);
    auto *layout = new QVBoxLayout(m_packagePanel);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);
    m_customAmount = new QLineEdit(m_packagePanel);
    m_customAmount->setObjectName(QStringLiteral("customAmount"));
    m_customAmount->setMinimumHeight(44);
    emptyFieldFollowsInterface(m_customAmount);
    // A decimal keyboard where there is one; no filter of what is typed.
    m_customAmount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(m_customAmount);
    m_divider = makeDivider(m_packagePanel);
    layout->addWidget(m_divider);
    m_selectPackage = new TsLabel(m_packagePanel);
    layout->addWidget(m_selectPackage);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    PackageCardModel *models[] = {m_model->packageCardModel1.get(), m_model->packageCardModel2.get(),
                                  m_model->packageCardModel3.get()};
    for (int i = 0; i < 3; ++i) {
        const Package &package = kPackages[i];
        auto *card = new PackageCard(wrapWithModel(models[i], refreshRequest(this)), QString::fromUtf8(package.title),
                                     QString::fromUtf8(package.price), false, m_packagePanel);
        connect(card, &QAbstractButton::clicked, this, [this, amount = package.amount] {
            m_debounce.stop(); // the tap is the later choice: an amount still being typed gives way
            m_model->creditAmount = amount;
            // The typed text stays in the field; this flag alone takes the highlight from the
            // field and lets the card show as selected.
            m_model->customAmountInUse = false;
            refresh();
        });
        m_packages.append(card);
        row->addWidget(card, 1);
    }
    layout->addLayout(row);
    return m_packagePanel;
}

// Rows 0, 1 and 2 are credit, fee and total, the order in which refresh fills them; the divider
// stands above the total.
QWidget *CreditColumn::buildSummaryPanel()
{
    m_summaryPanel = makePanel(this);
    auto *layout = new QVBoxLayout(m_summaryPanel);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {
            m_summaryDivider = makeDivider(m_summaryPanel);
            layout->addWidget(m_summaryDivider);
        }
        auto *row = new QHBoxLayout;
        auto *name = new TsLabel(m_summaryPanel);
        auto *value = new TsLabel(m_summaryPanel);
        // A huge custom amount is cut at the edge rather than widening the column past
        // its checkout button.
        value->setMinimumWidth(1);
        row->addWidget(name, 1);
        row->addWidget(value);
        layout->addLayout(row);
        m_summaryNames.append(name);
        m_summaryValues.append(value);
    }
    // The press can outlast the column, so the checkout gets a guarded pointer instead of this.
    QPointer<CreditColumn> self(this);
    m_checkout = new TsButton(
        QString(), [self]() { return checkout(self); }, TsButtonOptions{}, m_summaryPanel);
    layout->addWidget(m_checkout, 0, Qt::AlignTrailing);
    return m_summaryPanel;
}

void CreditColumn::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    // The panels' sheets first: a new sheet gives the texts inside their old palettes back.
    stylePanel(m_aboutBox, Qt::transparent, theme.secondary());
    stylePanel(m_packagePanel, theme.secondaryBackground(), theme.alternate());
    stylePanel(m_summaryPanel, theme.secondaryBackground(), theme.alternate());
    m_heading->setText(texts.getText(QStringLiteral("jhva49k5")));
    TextStyleHelper::override(theme.headlineSmall(), {.fontWeight = QFont::Bold}).applyTo(m_heading);
    m_about->setText(texts.getText(QStringLiteral("yfxg613i")));
    theme.bodySmall().applyTo(m_about);
    colourDivider(m_divider, theme.alternate());
    colourDivider(m_summaryDivider, theme.alternate());
    m_customAmount->setPlaceholderText(texts.getText(QStringLiteral("s9oo4wyq")));
    // The placeholder disappears once something is typed; the accessible name keeps it for screen
    // readers.
    m_customAmount->setAccessibleName(m_customAmount->placeholderText());
    m_selectPackage->setText(texts.getText(QStringLiteral("yww66vfu")));
    theme.titleSmall().applyTo(m_selectPackage);
    const QStringList names{texts.getText(QStringLiteral("85ebg96s")), texts.getText(QStringLiteral("78ovdp54")),
                            texts.getText(QStringLiteral("x1w5rqlp"))};
    for (int i = 0; i < 3; ++i) {
        m_summaryNames[i]->setText(names[i]);
        // The total stands out by its larger style, and its value by colour and weight too; the
        // other values get an empty override, which leaves the base style as it is.
        const TsTextStyle base = i == 2 ? theme.titleMedium() : theme.bodyMedium();
        base.applyTo(m_summaryNames[i]);
        TextStyleHelper::override(base,
                                  i == 2 ? TextStyleOverride{.color = theme.secondary(), .fontWeight = QFont::Bold}
                                         : TextStyleOverride{})
            .applyTo(m_summaryValues[i]);
    }
    TsButtonOptions options;
    options.textStyle = TextStyleHelper::override(theme.titleSmall(), {.color = QColor(Qt::white)});
    options.height = 40;
    options.padding = QMargins(24, 0, 24, 0);
    options.color = theme.primary();
    options.borderRadius = 8;
    m_checkout->setOptions(options);
    m_checkout->setText(texts.getText(QStringLiteral("wb9ghutb")));
    m_checkout->setAccessibleName(m_checkout->text());
    // The field's style sheet has the theme's colours written into it, so it must be built again
    // after a theme change.
    refresh();
}

void CreditColumn::refresh()
{
    const TesselTheme &theme = TesselTheme::of(this);
    // No card is lit while the custom amount is in use, so typing 35 does not select "Popular".
    // Comparing doubles exactly works because a tap copies the amount from this same table.
    for (int i = 0; i < m_packages.size(); ++i)
        m_packages[i]->setSelected(!m_model->customAmountInUse && m_model->creditAmount == kPackages[i].amount);
    const CreditPriceSummary summary = creditPriceSummary(m_model->creditAmount);
    m_summary = {formatNumber(summary.credit, QStringLiteral("$")), formatNumber(summary.fee, QStringLiteral("$")),
                 formatNumber(summary.total, QStringLiteral("$"))};
    // The isolation keeps the dollar sign and the digits in order in a right-to-left interface;
    // m_summary keeps the plain texts.
    for (int i = 0; i < 3; ++i)
        m_summaryValues[i]->setText(isolateLeftToRight(m_summary[i]));
    // When not in use, the border takes the field's own background colour: it is not seen but
    // keeps its pixel, so the text does not shift when it lights up.
    const QColor border = m_model->customAmountInUse ? theme.secondary() : theme.primaryBackground();
    m_customAmount->setStyleSheet(
        QStringLiteral(
            "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 0 12px; }")
            .arg(theme.primaryBackground().name(QColor::HexArgb), theme.primaryText().name(QColor::HexArgb),
                 border.name(QColor::HexArgb)));
    const std::optional<UsersRecord> &record = currentUserRecord();
    m_starterCredit->setVisible(record && record->starterCreditGranted());
}

bool CreditColumn::isShowingStarterCredit() const
{
    // isHidden tells the line's own setting. isVisible would also be false while the page around
    // it is not shown.
    return !m_starterCredit->isHidden();
}

QString CreditColumn::starterCreditText() const
{
    // A null content, or one that is not a label, makes the cast null and the text empty.
    const auto *label = qobject_cast<const QLabel *>(m_starterCredit->content());
    return label ? label->text() : QString();
}

// Runs when the timer ends or from checkout. The amount is stored before it is tested, so a typed
// 15 appears in the summary along with the notice, and a later checkout refuses it.
void CreditColumn::takeCustomAmount()
{
    m_model->creditAmount = customCreditAmount(m_customAmount->text());
    m_model->customAmountInUse = true;
    refresh();
    if (m_model->creditAmount < kMinimumCreditAmount)
        showMinimumNotice(QStringLiteral("Minimum amount is $20."));
}

// The two minimum-amount warnings: the primary text colour on the error colour.
void CreditColumn::showMinimumNotice(const QString &text)
{
    const TesselTheme &theme = TesselTheme::of(this);
    // Without a notice bar for this widget, nothing is shown.
    if (NoticeBarHost *bar = NoticeBarHost::forContext(this))
        bar->showNotice(text, theme.primaryText(), theme.error(), 4000);
}

// Static with a guarded pointer, because the column can be deleted during the wait; self is tested
// again after it, before any member is used.
QCoro::Task<> CreditColumn::checkout(QPointer<CreditColumn> self)
{
    if (!self)
        co_return;
    // An amount typed just now counts, not the one from before the typing.
    if (self->m_debounce.isActive()) {
        // Stopped by hand, or the timer would fire later and take the same text a second time.
        self->m_debounce.stop();
        self->takeCustomAmount();
    }
    const double amount = self->m_model->creditAmount;
    if (amount < kMinimumCreditAmount) {
        self->showMinimumNotice(QStringLiteral("Minimum deposit is $20. Please select a higher package."));
    } else {
        const ActionValue<QString> opened = co_await startCreditCheckout(amount, openServicePage);
        if (!self)
            co_return;
        if (opened) {
            self->m_model->checkoutUrl = opened.value();
            // The push runs on its own, so this task goes on to its end without waiting for it.
            launchDetached(pushNamedAuth(self, QStringLiteral("MultiPromptWorkspace"), true),
                           QStringLiteral("push workspace:"));
        } else {
            // Drops the address of an earlier checkout, so a failed start does not leave it in the
            // model.
            self->m_model->checkoutUrl.reset();
            showNoticeSnackBar(self, failureText(self, opened.result()), 4000);
        }
    }
    // Reached after a refused amount, a failed start and a success alike, as long as the column
    // lives.
    safeSetState(self);
}
