/*
 * Lays a centred label over a key field and keeps both in step with a model that the host may
 * share. The eye flips the visibility flag in the model and refreshes at once, while typing only
 * starts a timer whose end refreshes. The text itself stays in the model's line edit, which is why
 * the destructor treats a handed-in model differently from an owned one.
 */
#include "api_input.h"

#include "app_timings.h"
#include "components/key_field/key_field.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
} // namespace

ApiInput::ApiInput(ApiInputModel *model, QString label, QString hint, QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<ApiInputModel>(this, model))
    , m_label(std::move(label))
    , m_hint(std::move(hint))
{
    setObjectName(QStringLiteral("ApiInput"));
    // A handed-in model that already has an input keeps it, along with any text typed earlier.
    if (!m_model->textController)
        m_model->textController = new QLineEdit;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_labelView = new TsLabel(this);
    m_labelView->setAlignment(Qt::AlignCenter);
    column->addWidget(m_labelView, 0, Qt::AlignHCenter);
    QPointer<ApiInput> self(this);
    m_field = new KeyField(m_model->textController, [self] {
        if (!self)
            return;
        self->m_model->passwordVisibility = !self->m_model->passwordVisibility;
        self->refresh();
    }, this);
    m_field->setFixedSize(350, 44);
    column->addWidget(m_field, 0, Qt::AlignHCenter);

    // Each change restarts the wait; only its end refreshes the component.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(appTimings().keyInputDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { refresh(); });
    connect(m_model->textController, &QLineEdit::textChanged, this, [this] { m_debounce.start(); });
    applyLook();
    refresh();
}

ApiInput::~ApiInput()
{
    // A model handed in by the host keeps its input (and the typed key).
    if (!m_model.owns() && m_model && m_model->textController) {
        // QWidget's destructor deletes the remaining children, so the input has to leave the
        // widget tree before that.
        m_model->textController->hide();
        m_model->textController->setParent(nullptr);
    }
}

QString ApiInput::labelText() const
{
    return m_labelView->text();
}

void ApiInput::refresh()
{
    if (!m_model || !m_field->input())
        return; // the owner released the model first
    // Counted after the guard, so a call that returns early does not add to it.
    ++m_refreshCount;
    m_labelView->setText(valueOrDefault(m_label, QStringLiteral("Claude")));
    m_field->setObscured(!m_model->passwordVisibility);
    m_field->input()->setPlaceholderText(m_hint);
    // Read back from the label, so the field is announced with the fallback too when that is what
    // is shown.
    m_field->input()->setAccessibleName(m_labelView->text());
}

void ApiInput::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    TextStyleHelper::override(theme.titleSmall(), {.color = theme.primaryText()}).applyTo(m_labelView);
    m_field->setBorderColors(theme.secondary(), Qt::transparent);
}
