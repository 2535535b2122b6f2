#include "rename_chat_dialog_widget.h"

#include "components/action_feedback.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr QRgb kButtonFill = 0xFF4791EC;
constexpr QRgb kFieldBorder = 0xFFE99542;

QString fieldStyle(const TesselTheme &theme)
{
    return QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 8px; padding: 0 8px; }"
                          "QLineEdit:focus { border: 1px solid transparent; }")
        .arg(theme.secondaryBackground().name(QColor::HexArgb), QColor::fromRgba(kFieldBorder).name(QColor::HexArgb));
}

} // namespace

RenameChatDialog::RenameChatDialog(std::optional<QString> currentTitle, Save store, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_model(createModel<RenameChatDialogModel>(this))
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    setObjectName(QStringLiteral("renameChatDialog"));
    setFixedSize(350, 200);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.secondaryBackground());
    setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 30, 0, 0);
    column->setSpacing(20);
    auto *title = new QLabel(texts.getText(QStringLiteral("g1izgftx")), this);
    TextStyleHelper::override(theme.bodyMedium(), {.fontWeight = QFont::Bold}).applyTo(title);
    column->addWidget(title, 0, Qt::AlignHCenter);

    if (!m_model->textController)
        m_model->textController = new QLineEdit(currentTitle.value_or(QString()), this);
    QLineEdit *field = m_model->textController;
    field->setPlaceholderText(texts.getText(QStringLiteral("84mj38o4")));
    field->setAccessibleName(texts.getText(QStringLiteral("84mj38o4")));
    field->setFixedSize(200, 40);
    field->setStyleSheet(fieldStyle(theme));
    theme.bodyMedium().applyTo(field);
    column->addWidget(field, 0, Qt::AlignHCenter);

    TsButtonOptions options;
    options.textStyle = theme.titleSmall();
    options.textStyle.color = Qt::white;
    options.color = QColor::fromRgba(kButtonFill);
    options.width = 100;
    options.height = 40;
    QPointer<RenameChatDialog> self(this);
    auto *cancel = new TsButton(texts.getText(QStringLiteral("ybwvln4g")),
                                [self]() -> QCoro::Task<void> {
                                    if (self)
                                        if (ModalOverlay *overlay = ModalOverlay::of(self))
                                            overlay->done(0);
                                    co_return;
                                },
                                options, this);
    auto *save = new TsButton(texts.getText(QStringLiteral("7zfyrlm1")),
                              [self]() -> QCoro::Task<void> {
                                  if (self)
                                      co_await self->save();
                              },
                              options, this);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
}

RenameChatDialog::~RenameChatDialog()
{
    m_model->dispose();
}

QCoro::Task<void> RenameChatDialog::save()
{
    const Save store = m_store;
    const QString title = m_model->textController->text();
    const QPointer<QWidget> self(this);
    const std::function<QCoro::Task<ActionResult>()> saving = [store, title] { return store(title); };
    co_await saveThenClose(self, saving);
}

QCoro::Task<bool> showRenameChatDialog(QWidget *context, std::optional<QString> currentTitle,
                                       RenameChatDialog::Save save)
{
    auto *dialog = new RenameChatDialog(std::move(currentTitle), std::move(save));
    const int result = co_await showDialog(context, dialog, 0);
    co_return result == 1;
}
