/*
 * Shows the stored mask words and lets the user add and remove them. Card and page share one
 * editor and one word list through the UserProfileModel: a press runs addWord() or removeWord(),
 * which change the store and then let reloadWords() read it back into the model. refresh()
 * compares the model's list with the rows on screen and has showWords() rebuild them when they
 * differ. The coroutines hold QPointers, because the page or its window may close during a wait.
 */
#include "profile_masking_card.h"

#include "app_state.h"
#include "components/generated_text_field.h"
#include "components/action_feedback.h"
#include "custom_code/actions/stores/memory_store.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kCloseIconSize = 18;
constexpr int kRowGap = 6;

// The mask-word field: one line, at most 60 characters, with a counter.
GeneratedTextFieldParams maskWordParams()
{
    GeneratedTextFieldParams params;
    params.variant = QStringLiteral("outlined");
    params.maxLength = ProfileMaskingCard::kMaxWordLength;
    return params;
}

class MaskWordField : public GeneratedTextField
{
public:
    MaskWordField(TextFieldModelBase *model, QWidget *parent) : GeneratedTextField(model, maskWordParams(), parent) { }
};

// One line of text, cut with an ellipsis at the label's width.
class ElidedLabel : public TsLabel
{
public:
    using TsLabel::TsLabel;
    // With no minimum width a layout can make the label narrower than its text; otherwise a long
    // word would push the close icon out of the row.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Replaces QLabel's own painting, so the text is drawn as plain characters even if it looks
    // like markup.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        // visualAlignment() turns the leading edge into a real side: left in a left-to-right
        // layout, right in a right-to-left one.
        painter.drawText(area, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter)),
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

using WordsSlot = std::optional<QStringList> UserProfileModel::*;

// Keeps the stored words in the result slot and shows them; words that cannot be read
// leave the list as shown.
QCoro::Task<void> reloadWords(QPointer<QWidget> context, QPointer<UserProfileModel> model, WordsSlot slot)
{
    // The parameters are copies kept by the coroutine, so they outlast the caller; the model can
    // still go during the wait and is checked again after it.
    const ActionValue<QStringList> words = co_await loadMaskWords();
    if (!model)
        co_return;
    if (!words) {
        reportFailure(context, words.result());
        co_return;
    }
    (*model).*slot = words.value();
    // The slot keeps the result of this one action, while maskWords is the list that refresh()
    // compares with the rows.
    model->maskWords = words.value();
    model->updatePage();
}

QCoro::Task<void> addWord(QPointer<QWidget> context, QPointer<UserProfileModel> model, QString word)
{
    const ActionResult added = co_await addMaskWord(word);
    reportFailure(context, added);
    // The list is read back even when adding failed, so the rows follow the store and not the
    // attempt.
    co_await reloadWords(context, model, &UserProfileModel::maskWordsAfterAdd);
    // The field is emptied whether or not the word was new; a word that could not be
    // stored stays in it, so it can be added again.
    if (added && model && model->maskWordTextController) {
        model->maskWordTextController->clear();
        model->updatePage();
    }
}

// Works like addWord() but leaves the field alone, so a word being typed survives the removal of
// another.
QCoro::Task<void> removeWord(QPointer<QWidget> context, QPointer<UserProfileModel> model, QString word)
{
    const ActionResult removed = co_await removeMaskWord(word);
    reportFailure(context, removed);
    co_await reloadWords(context, model, &UserProfileModel::maskWordsAfterRemove);
}

} // namespace

ProfileMaskingCard::ProfileMaskingCard(UserProfileModel *model, QWidget *parent)
    : ProfileSectionCard(parent)
    , m_model(model)
    , m_fieldModel(std::make_unique<TextFieldModelBase>())
{
    setObjectName(QStringLiteral("profileMaskingCard"));
    // The field keeps the page's editor if the page made one first.
    m_fieldModel->disposeWithView = false;
    // If the model has no editor yet this is null, and the field's own input is handed to the
    // model below. Either way addWord() clears the same editor that the user types in.
    m_fieldModel->textController = m_model->maskWordTextController;
    m_field = new MaskWordField(m_fieldModel.get(), this);
    m_field->setObjectName(QStringLiteral("maskWordField"));
    m_model->maskWordTextController = m_field->input();

    m_title = new TsLabel(this);
    m_switch = makeCardSwitch(this);
    m_switch->setObjectName(QStringLiteral("maskingSwitch"));
    QPointer<UserProfileModel> guardedModel(model);
    connect(m_switch, &QCheckBox::toggled, this, [guardedModel](bool on) {
        if (!guardedModel)
            return;
        // refresh() prefers this value to the app state, so it has to be set before the page is
        // updated.
        guardedModel->maskingSwitchValue = on;
        guardedModel->updatePage();
        TsAppState::instance().setMaskingEnabled(on);
        guardedModel->updatePage();
    });
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_switch);
    column()->addLayout(titleRow);

    const QPointer<QWidget> self(this);
    m_add = new TsButton(
        QString(),
        [self, guardedModel]() -> QCoro::Task<void> {
            if (!guardedModel || !self)
                co_return;
            const QString word = controllerText(guardedModel->maskWordTextController.data());
            // Failures are reported on the window, held by a QPointer that turns null if it closes
            // before the word is stored.
            const QPointer<QWidget> window = self->window();
            co_await addWord(window, guardedModel, word);
        },
        buttonOptions(TesselTheme::of(this), 40), this);
    m_add->setObjectName(QStringLiteral("addMaskWord"));
    auto *inputRow = new QHBoxLayout;
    inputRow->setSpacing(12);
    inputRow->addWidget(m_field, 1);
    inputRow->addWidget(m_add, 0, Qt::AlignTop);
    column()->addLayout(inputRow);

    m_list = new QVBoxLayout;
    m_list->setSpacing(kRowGap);
    column()->addLayout(m_list);

    // applyLook() runs first with an empty list of shown words; refresh() then builds the rows if
    // the model already has words.
    applyLook();
    refresh();
}

// Defined here because the unique_ptr needs the complete TextFieldModelBase to delete it, and the
// header only declares that class.
ProfileMaskingCard::~ProfileMaskingCard() = default;

void ProfileMaskingCard::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    m_title->setText(texts.getText(QStringLiteral("csbyjvce")));
    styleTitle(m_title, theme, theme.error());
    // The switch has no text of its own and borrows the title's, so the title must be set first.
    m_switch->setAccessibleName(m_title->text());
    const QString hint = texts.getText(QStringLiteral("qplkzag1"));
    m_field->input()->setPlaceholderText(hint);
    m_field->input()->setAccessibleName(hint);
    m_add->setOptions(buttonOptions(theme, 40));
    m_add->setText(texts.getText(QStringLiteral("g6rxdbo5")));
    m_add->setAccessibleName(m_add->text());
    m_add->setMinimumWidth(70);
    showWords(m_shownWords); // the rows take the new colours
}

void ProfileMaskingCard::refresh()
{
    {
        // Without the blocker setChecked() would emit toggled, and a mere refresh would write the
        // setting and update the page again.
        const QSignalBlocker quiet(m_switch);
        // A value in the model wins over the app state: false in the model shows the switch off
        // even while the app state says true; with no value in the model it shows on.
        m_switch->setChecked(m_model->maskingSwitchValue.value_or(TsAppState::instance().maskingEnabled()));
    }
    if (m_model->maskWords != m_shownWords)
        showWords(m_model->maskWords);
}

void ProfileMaskingCard::showWords(const QStringList &words)
{
    // A row may be the one whose close icon is still running its press.
    for (QWidget *row : std::as_const(m_rows)) {
        // Hidden rows take no room in the layout, so the new rows stand alone until the old ones
        // are deleted by the event loop.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    // applyLook() passes m_shownWords itself; assigning it to itself changes nothing, so the loop
    // below still sees the full list.
    m_shownWords = words;
    const TesselTheme &theme = TesselTheme::of(this);
    const QPointer<UserProfileModel> model(m_model);
    const QPointer<QWidget> self(this);
    // "Remove " and the word, which stays as the user typed it.
    const QString removeText = TsLocalizations::of(this).getText(QStringLiteral("4xfskei8"));
    for (const QString &word : words) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("maskWordRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *label = new ElidedLabel(word, row);
        // The label may cut the word, so the tooltip carries it too.
        label->setToolTip(plainToolTip(word));
        theme.bodyMedium().applyTo(label);
        TesselIconButton::Configuration close;
        close.icon = {TsGlyph::Close, kCloseIconSize, theme.primaryText()};
        close.buttonSize = 28;
        auto *remove = new TesselIconButton(
            close,
            [self, model, word]() -> QCoro::Task<void> {
                QPointer<QWidget> window;
                if (self)
                    window = self->window();
                co_await removeWord(window, model, word);
            },
            removeText + word, row);
        layout->addWidget(label, 1);
        layout->addWidget(remove);
        m_list->addWidget(row);
        row->show();
        m_rows.append(row);
    }
}
