/*
 * Lets the user switch memory on or off and edit the about-me text. A toggle goes through
 * LatestChoice to switchMemory(), which changes the app state and the model first and the store
 * second; Save runs saveAboutMe(), which leaves edit mode only after the text is stored. refresh()
 * reads both the model and the app state to set the switch, the visibility of the box and whether
 * it can be edited. The box doubles as the model's about-me editor, so page and card work on the
 * same text.
 */
#include "profile_memory_card.h"

#include "about_me_box.h"
#include "app_state.h"
#include "components/action_feedback.h"
#include "custom_code/actions/stores/memory_store.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/internationalization.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kNoticeMs = 4000;

// One change of the switch, run after the one before it has ended (LatestChoice): the
// flag it finds in the app state is the stored one. It shows its choice (the about-me box
// and the Projects card follow the flag), stores it, and shows the stored flag again when
// storing failed: the prompt engine reads the stored flag, so the screen must not claim
// otherwise.
QCoro::Task<void> switchMemory(QPointer<UserProfileModel> model, QPointer<QWidget> context, bool on)
{
    TsAppState &state = TsAppState::instance();
    // Kept for the way back: if memory was on and storing "off" fails, before is true and both the
    // flag and the switch return to on.
    const bool before = state.userMemoryEnabled;
    state.userMemoryEnabled = on;
    if (model) {
        // The toggle has set this already, but an earlier change that failed may have put its old
        // value back since then.
        model->memorySwitchValue = on;
        model->updatePage();
    }
    const ActionResult stored = co_await setMemoryEnabled(on);
    if (stored)
        co_return;
    // The flag is put back even if the page has closed, because the app state is not the page's
    // own.
    state.userMemoryEnabled = before;
    if (model) {
        model->memorySwitchValue = before;
        model->updatePage();
    }
    // The window may have closed during the wait; then there is nowhere to show the notice.
    if (context)
        showNoticeSnackBar(context, failureText(context, stored), kNoticeMs);
}

QCoro::Task<void> saveAboutMe(QPointer<UserProfileModel> model, QPointer<QWidget> context)
{
    // Flag and text are stored by one call, so the flag in force goes along with the text. The
    // model is used here without a check: the Save button checks it just before the call, and a
    // QCoro task runs at once up to its first wait.
    const bool enabled = TsAppState::instance().userMemoryEnabled;
    const QString aboutMe = controllerText(model->aboutMeTextController.data());
    const ActionResult saved = co_await saveUserMemory(enabled, aboutMe);
    if (!model)
        co_return;
    if (!saved) {
        // The box stays editable with what was typed, so nothing is lost.
        if (context)
            showNoticeSnackBar(context, failureText(context, saved), kNoticeMs);
        co_return;
    }
    // With this off, refresh() makes the box read-only again.
    model->editingAboutMe = false;
    model->updatePage();
}

} // namespace

ProfileMemoryCard::ProfileMemoryCard(UserProfileModel *model, QWidget *parent)
    : ProfileSectionCard(parent)
    , m_model(model)
    , m_memoryChanges(this, QStringLiteral("Memory switch"))
{
    setObjectName(QStringLiteral("profileMemoryCard"));
    const QPointer<UserProfileModel> guardedModel(model);
    const QPointer<QWidget> self(this);

    m_title = new TsLabel(this);
    m_switch = makeCardSwitch(this);
    m_switch->setObjectName(QStringLiteral("memorySwitch"));
    connect(m_switch, &QCheckBox::toggled, this, [this, guardedModel](bool on) {
        if (!guardedModel)
            return;
        // The switch keeps showing the user's latest choice while an earlier one is stored.
        guardedModel->memorySwitchValue = on;
        // A choice may have to wait for an earlier one, so the window is held by a QPointer and
        // not by a plain pointer.
        const QPointer<QWidget> context(window());
        m_memoryChanges.choose([guardedModel, context, on] { return switchMemory(guardedModel, context, on); });
    });
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_switch);
    column()->addLayout(titleRow);
    m_explanation = new TsLabel(this);
    column()->addWidget(m_explanation);

    m_aboutArea = new QWidget(this);
    m_aboutArea->setObjectName(QStringLiteral("aboutMeArea"));
    // An AboutMeBox already in the model is taken over with its text. If the model has another
    // kind of editor, or none, a new box is made, receives the text if there is any, and takes the
    // editor's place in the model.
    m_box = qobject_cast<AboutMeBox *>(m_model->aboutMeTextController.data());
    if (!m_box) {
        m_box = new AboutMeBox;
        if (m_model->aboutMeTextController)
            m_box->setPlainText(m_model->aboutMeTextController->toPlainText());
        m_model->aboutMeTextController = m_box;
    }
    // Reused or new, the box belongs to this area from here on and is deleted with it.
    m_box->setParent(m_aboutArea);
    // updateCounter() writes to m_counter, which is made on the next line, so the text must not
    // change between the two; the copying above comes before the connection for that reason.
    connect(m_box, &QTextEdit::textChanged, this, &ProfileMemoryCard::updateCounter);
    m_counter = new TsLabel(m_aboutArea);
    m_counter->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);

    m_edit = new TsButton(
        QString(),
        [guardedModel]() -> QCoro::Task<void> {
            // Edit only sets the flag; it is refresh() that makes the box writable.
            if (guardedModel)
                guardedModel->updatePage([&] { guardedModel->editingAboutMe = true; });
            co_return;
        },
        buttonOptions(TesselTheme::of(this), 30, 70), m_aboutArea);
    m_edit->setObjectName(QStringLiteral("editAboutMe"));
    m_save = new TsButton(
        QString(),
        [guardedModel, self]() -> QCoro::Task<void> {
            // Worked out before the wait: g++ 12 mishandles temporaries inside a co_await.
            QPointer<QWidget> window;
            if (self)
                window = self->window();
            if (guardedModel)
                co_await saveAboutMe(guardedModel, window);
        },
        buttonOptions(TesselTheme::of(this), 30, 70), m_aboutArea);
    m_save->setObjectName(QStringLiteral("saveAboutMe"));

    auto *area = new QVBoxLayout(m_aboutArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(6);
    area->addWidget(m_box);
    area->addWidget(m_counter);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_save);
    area->addLayout(buttons);
    column()->addWidget(m_aboutArea);

    applyLook();
    refresh();
}

void ProfileMemoryCard::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    m_title->setText(texts.getText(QStringLiteral("t0dp5thb")));
    styleTitle(m_title, theme, theme.primaryText());
    m_switch->setAccessibleName(m_title->text());
    m_explanation->setText(texts.getText(QStringLiteral("ykpoiquo")));
    styleExplanation(m_explanation, theme);

    const QString hint = texts.getText(QStringLiteral("f8fovkq1"));
    m_box->setPlaceholderText(hint);
    m_box->setAccessibleName(hint);
    theme.bodyMedium().applyTo(m_box);
    // The order matters: font, style sheet, polish, and the palette with the hint's colour last.
    m_box->setStyleSheet(
        QStringLiteral("QTextEdit { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 8px; padding: 4px; }")
            .arg(theme.primaryBackground().name(), theme.primaryText().name(), theme.alternate().name()));
    m_box->ensurePolished(); // a later polish under the sheet would take the hint's colour back
    QPalette palette = m_box->palette();
    palette.setColor(QPalette::PlaceholderText, theme.secondaryText());
    m_box->setPalette(palette);
    TextStyleHelper::override(theme.bodySmall(), {.color = theme.secondaryText()}).applyTo(m_counter);

    for (auto [button, key] :
         {std::pair{m_edit, QStringLiteral("2je16an6")}, std::pair{m_save, QStringLiteral("q1wrz1vc")}}) {
        button->setOptions(buttonOptions(theme, 30, 70));
        button->setText(texts.getText(key));
        button->setAccessibleName(button->text());
    }
    updateCounter();
}

void ProfileMemoryCard::refresh()
{
    const TsAppState &state = TsAppState::instance();
    {
        // The stored or undone value is shown without emitting toggled, which would otherwise
        // queue it as a new choice of the user.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(m_model->memorySwitchValue.value_or(state.userMemoryEnabled));
    }
    // The area follows the app state and not the switch. If "off" is still being stored when the
    // user chooses "on", the switch shows on at once, but the area stays hidden until the second
    // change starts.
    m_aboutArea->setVisible(state.userMemoryEnabled);
    m_box->setReadOnly(!m_model->editingAboutMe);
}

// Runs at each change of the text, and from applyLook() because text set before the connection was
// made gave no signal.
void ProfileMemoryCard::updateCounter()
{
    m_counter->setText(QStringLiteral("%1/%2").arg(m_box->length()).arg(AboutMeBox::kMaxLength));
}
