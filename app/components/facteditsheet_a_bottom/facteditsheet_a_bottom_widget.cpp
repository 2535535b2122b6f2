/*
 * Puts one text field and a Save button on a bottom sheet and passes the text to a function given
 * by the caller. The constructor creates the model first, since the field and the button are
 * wrapped around its child models. A press on Save goes through save to saveOnceThenClose, which
 * receives the caller's function bound to the current text.
 */
#include "facteditsheet_a_bottom_widget.h"

#include "components/button3_widget.h"
#include "components/text_field2_widget.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

FacteditsheetABottom::FacteditsheetABottom(const QString &initialText, Save store, QWidget *parent)
    : BottomSheetPanel(parent)
    , m_store(std::move(store))
    , m_model(createModel<FacteditsheetABottomModel>(this))
{
    setObjectName(QStringLiteral("factEditSheet"));
    // Only a mark: the sheet cannot be dragged.
    m_handle = new QWidget(this);
    m_handle->setFixedSize(40, 4);
    m_title = new TsLabel(this);
    m_field = new TextField2(wrapWithModel(m_model->textFieldModel.get(), refreshRequest(this)), QString(), initialText,
                             TsLocalizations::of(this).getText(QStringLiteral("p1wc2rk8")), this);
    m_save = new Button3(wrapWithModel(m_model->buttonModel.get(), refreshRequest(this)), QStringLiteral("Save"),
                         QStringLiteral("primary"), QStringLiteral("large"), this);
    m_save->setObjectName(QStringLiteral("saveFact"));
    connectGuardedPress(
        m_save, &Button3::clicked, [this] { return save(); }, QStringLiteral("Save fact"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(m_handle, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_field);
    layout->addWidget(m_save);
    applyLook();
}

void FacteditsheetABottom::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    // The radius is half the 4 pixel height, which rounds the ends fully.
    m_handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(theme.alternate().name()));
    m_title->setText(texts.getText(QStringLiteral("0h2cn48s")));
    TextStyleHelper::override(theme.titleMedium(), {.fontWeight = QFont::Bold}).applyTo(m_title);
    m_field->setTexts(QString(), QString(), texts.getText(QStringLiteral("gik8hdf5")));
}

// The field must go while the model still exists: members are destroyed before QWidget deletes its
// children, so without the explicit delete the field would outlive m_model.
FacteditsheetABottom::~FacteditsheetABottom()
{
    delete m_field; // gives its input back to the model, which then releases it
    m_model->maybeDispose();
}

QLineEdit *FacteditsheetABottom::factField() const
{
    return m_field->input();
}

QCoro::Task<void> FacteditsheetABottom::save()
{
    // Both are copied into the lambda, so what is saved is the text at the moment of the press and
    // does not depend on later edits in the field.
    const Save save = m_store;
    const QString text = m_field->input()->text();
    return saveOnceThenClose([save, text] { return save(text); });
}
