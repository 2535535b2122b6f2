/*
 * Builds the key form and runs its two ways out, saving or skipping. The typed key is held by the
 * text controller in the page's openrouterModel, which lets placeKeyInput replace the input widget
 * without losing it. saveKey reads that controller, waits for the cloud call and takes an empty
 * result as success; any other result is shown as a notice and the step stays. The constructor
 * places the input once its panel has a layout, and applyLook later checks whether the input's
 * texts are still current.
 */
#include "key_step.h"

#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "components/api_input/api_input.h"
#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"
#include "tessel/ts_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KeyStep::KeyStep(CorporateOnboarding *page) : OnboardingSection(page, 3)
{
    auto *noteRow = new QHBoxLayout;
    noteRow->setSpacing(6);
    m_lock = onboardingLabel(this);
    m_securityNote = onboardingLabel(this, true);
    noteRow->addWidget(m_lock, 0, Qt::AlignVCenter);
    noteRow->addWidget(m_securityNote, 1);
    column()->addLayout(noteRow);
    m_title = onboardingLabel(this, true);
    m_explanation = onboardingLabel(this, true);
    column()->addWidget(m_title);
    column()->addWidget(m_explanation);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("keyPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(20, 24, 20, 24);
    placeKeyInput();
    column()->addWidget(m_panel);

    m_divider = onboardingDivider(this);
    column()->addWidget(m_divider);

    auto *actions = new QHBoxLayout;
    auto *skipLink = new QPushButton(this);
    skipLink->setFlat(true);
    skipLink->setCursor(Qt::PointingHandCursor);
    connect(skipLink, &QPushButton::clicked, this, [this] { skip(); });
    m_skip = skipLink;
    actions->addWidget(skipLink);
    actions->addStretch(1);
    // The press action can wait on the network, so it holds a QPointer, which turns null if the
    // step is deleted.
    const QPointer<KeyStep> self(this);
    m_save = new TsButton(
        QString(),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->saveKey();
        },
        onboardingButtonOptions(TesselTheme::of(page)), this);
    actions->addWidget(m_save);
    column()->addLayout(actions);
    column()->addStretch(1);
    applyLook();
}

KeyStep::~KeyStep() = default;

// Makes the input on the first call and replaces it only when the label or hint has changed. The
// constructor's own applyLook therefore finds matching texts and returns early, and a mere theme
// change keeps the widget.
void KeyStep::placeKeyInput()
{
    const QString label = text(QStringLiteral("pdtz9niw"));
    const QString hint = text(QStringLiteral("c1ycjcb5"));
    if (m_input && m_inputTexts == QStringList{label, hint})
        return;
    // The input takes its texts once; in another language a new one takes over the same
    // model, and with it the typed key.
    delete m_input;
    m_inputTexts = {label, hint};
    m_input = new ApiInput(wrapWithModel(model()->openrouterModel.get(), refreshRequest(page())), label, hint, m_panel);
    m_panel->layout()->addWidget(m_input);
    m_panel->layout()->setAlignment(m_input, Qt::AlignHCenter);
}

// The key is read once, before the wait, so typing during the call does not change what is sent.
// After the wait the step may be gone, so self is checked before any member is used.
QCoro::Task<void> KeyStep::saveKey()
{
    const QPointer<KeyStep> self(this);
    // Without a text controller the key counts as empty, and the call is still made with it.
    const QString key = model()->openrouterModel->textController ? model()->openrouterModel->textController->text()
                                                                 : QString();
    const QString result = co_await callSetCompanyProvisioningKey(key);
    if (!self)
        co_return;
    // Stored for both outcomes: after a success saveKeyResult holds an empty string, not nullopt.
    model()->saveKeyResult = result;
    // A failed save leaves keyConfigured and the current step alone, so the user can correct the
    // key and press again.
    if (!result.isEmpty()) {
        showNoticeSnackBar(this, result, 4000);
        safeSetState(QPointer<CorporateOnboarding>(page()));
        co_return;
    }
    // Set before the step changes, so the flag is already right when the page shows step 5.
    model()->keyConfigured = true;
    goToStep(5);
}

// Clears keyConfigured even if an earlier save had set it, and leaves by navigation, so
// currentStep does not change.
void KeyStep::skip()
{
    model()->keyConfigured = false;
    goNamed(this, QStringLiteral("MultiPromptWorkspace"));
}

void KeyStep::applyLook()
{
    OnboardingSection::applyLook();
    const TesselTheme &theme = TesselTheme::of(this);
    const QColor orange = theme.accentContainer();
    m_lock->setPixmap(glyphPixmap({TsGlyph::Lock, 16, orange}, false, devicePixelRatioF()));
    m_securityNote->setText(text(QStringLiteral("qjesiva6")));
    TextStyleHelper::override(theme.bodySmall(), {.color = orange}).applyTo(m_securityNote);
    m_title->setText(text(QStringLiteral("qoa94wcd")));
    TextStyleHelper::override(theme.headlineSmall(), {.color = TesselTheme::brandBlue(), .fontWeight = QFont::Bold})
        .applyTo(m_title);
    m_explanation->setText(text(QStringLiteral("ion5vm8z")));
    theme.bodyMedium().applyTo(m_explanation);
    // In a new language the label and hint differ from m_inputTexts, and this call swaps the
    // input.
    placeKeyInput();
    m_panel->setStyleSheet(QStringLiteral("#keyPanel { background: %1; border-radius: 12px; }")
                               .arg(theme.primaryBackground().name(QColor::HexArgb)));
    fillBackground(m_divider, theme.alternate());
    m_skip->setText(text(QStringLiteral("0bhzbqni")));
    m_skip->setAccessibleName(m_skip->text());
    m_skip->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
                              .arg(theme.secondary().name(QColor::HexArgb)));
    theme.bodyMedium().applyTo(m_skip);
    m_save->setOptions(onboardingButtonOptions(theme));
    m_save->setText(text(QStringLiteral("vt3lsj4t")));
    m_save->setAccessibleName(m_save->text());
}
