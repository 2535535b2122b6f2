/*
 * Builds a small dialog with a title, a name field and two buttons, and offers a coroutine that
 * shows it and reports whether the chat was renamed. Cancel closes the surrounding overlay with 0;
 * Save passes the field's text to the caller's function through saveThenClose(). The field is
 * reached through the model, and all visible texts and colours are set in applyLook().
 */
#include "rename_chat_dialog_widget.h"

#include "components/action_feedback.h"
#include "tessel/field_direction.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// On focus the border turns transparent instead of vanishing, so its one pixel stays reserved and
// the text does not shift. HexArgb keeps the alpha of the theme's colours.
QString fieldStyle(const TesselTheme &theme)
{
    return QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 8px; padding: 0 8px; }"
                          "QLineEdit:focus { border: 1px solid transparent; }")
        .arg(theme.secondaryBackground().name(QColor::HexArgb), theme.secondary().name(QColor::HexArgb));
}

} // namespace

RenameChatDialog::RenameChatDialog(std::optional<QString> currentTitle, Save store, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_model(createModel<RenameChatDialogModel>(this))
{
    setObjectName(QStringLiteral("renameChatDialog"));
    setFixedSize(350, 200);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 30, 0, 0);
    column->setSpacing(20);
    m_title = new TsLabel(this);
    column->addWidget(m_title, 0, Qt::AlignHCenter);

    // The current title goes only into a field created here; a field already in the model keeps
    // its text. Without a title the new field starts empty.
    if (!m_model->textController)
        m_model->textController = new QLineEdit(currentTitle.value_or(QString()), this);
    QLineEdit *field = m_model->textController;
    field->setFixedSize(200, 40);
    emptyFieldFollowsInterface(field);
    // The dialog opens on its field with the text selected: typing replaces the title.
    field->selectAll();
    // Focus given to the dialog goes on to the field, so whoever shows the dialog need not know
    // the field.
    setFocusProxy(field);
    column->addWidget(field, 0, Qt::AlignHCenter);

    // The button callbacks hold this guarded pointer instead of this; it turns null when the
    // dialog is destroyed, and they then do nothing.
    QPointer<RenameChatDialog> self(this);
    m_cancel = new TsButton(
        QString(),
        [self]() -> QCoro::Task<void> {
            // The overlay is looked up at the press, because the dialog is not yet inside one
            // while it is being constructed.
            if (self)
                if (ModalOverlay *overlay = ModalOverlay::of(self))
                    overlay->done(0);
            co_return;
        },
        TsButtonOptions{}, this);
    m_save = new TsButton(
        QString(),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->save();
        },
        TsButtonOptions{}, this);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    // The title and buttons were created with empty texts, and the call needs all of them and the
    // field to exist.
    applyLook();
}

void RenameChatDialog::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    QPalette palette = this->palette();
    // The window colour shows because the constructor turned on autoFillBackground.
    palette.setColor(QPalette::Window, theme.secondaryBackground());
    setPalette(palette);
    m_title->setText(texts.getText(QStringLiteral("g1izgftx")));
    TextStyleHelper::override(theme.bodyMedium(), {.fontWeight = QFont::Bold}).applyTo(m_title);
    QLineEdit *field = m_model->textController;
    field->setPlaceholderText(texts.getText(QStringLiteral("84mj38o4")));
    field->setAccessibleName(texts.getText(QStringLiteral("84mj38o4")));
    field->setStyleSheet(fieldStyle(theme));
    theme.bodyMedium().applyTo(field);
    TsButtonOptions options;
    options.textStyle = theme.titleSmall();
    options.textStyle.color = Qt::white;
    options.color = TesselTheme::brandBlue();
    options.width = 100;
    options.height = 40;
    // Pairs each button with its text key, so both get the same options and differ only in their
    // label.
    const std::pair<TsButton *, QString> buttons[] = {{m_cancel, QStringLiteral("ybwvln4g")},
                                                      {m_save, QStringLiteral("7zfyrlm1")}};
    for (const auto &[button, key] : buttons) {
        button->setOptions(options);
        button->setText(texts.getText(key));
        button->setAccessibleName(button->text());
    }
}

// This body runs before the child widgets are deleted, so the field still exists while the model
// is disposed of, unless it was deleted earlier.
RenameChatDialog::~RenameChatDialog()
{
    m_model->dispose();
}

QCoro::Task<void> RenameChatDialog::save()
{
    // The function and the title are copied before the first suspension, so the save does not
    // depend on the dialog staying alive; self lets the helper notice that it has gone.
    const Save store = m_store;
    const QString title = m_model->textController->text();
    const QPointer<QWidget> self(this);
    // A named local lives in the coroutine's frame until the awaited call is done, so it stays
    // valid even if it is taken by reference.
    const std::function<QCoro::Task<ActionResult>()> saving = [store, title] { return store(title); };
    co_await saveThenClose(self, saving);
}

QCoro::Task<bool> showRenameChatDialog(QWidget *context, std::optional<QString> currentTitle,
                                       RenameChatDialog::Save save)
{
    // Created without a parent and handed to showDialog() to be placed over the context.
    auto *dialog = new RenameChatDialog(std::move(currentTitle), std::move(save));
    const int result = co_await showDialog(context, dialog, 0);
    // Only a close with 1 counts as renamed; Cancel closes with 0 and so gives false.
    co_return result == 1;
}
