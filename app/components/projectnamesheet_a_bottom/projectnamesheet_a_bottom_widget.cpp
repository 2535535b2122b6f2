#include "projectnamesheet_a_bottom_widget.h"

#include "components/button4_widget.h"
#include "components/text_field3_widget.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ProjectnamesheetABottom::ProjectnamesheetABottom(const QString &initialName, Save store, QWidget *parent)
    : BottomSheetPanel(parent)
    , m_store(std::move(store))
    , m_model(createModel<ProjectnamesheetABottomModel>(this))
{
    setObjectName(QStringLiteral("projectNameSheet"));
    const TesselTheme &theme = TesselTheme::of(this);
    auto *title = new QLabel(TsLocalizations::of(this).getText(QStringLiteral("qq4pyyef")), this);
    TextStyleHelper::override(theme.titleMedium(), {.fontWeight = QFont::Bold}).applyTo(title);
    m_field = new TextField3(wrapWithModel(m_model->textFieldModel.get(), refreshRequest(this)),
                             TsIcon{TsGlyph::Edit, 24, theme.primaryText()}, QStringLiteral("Project name"),
                             initialName, QStringLiteral("outlined"), this);
    m_save = new Button4(wrapWithModel(m_model->buttonModel.get(), refreshRequest(this)), QStringLiteral("Save"),
                         QStringLiteral("primary"), QStringLiteral("large"), this);
    m_save->setObjectName(QStringLiteral("saveProjectName"));
    connect(m_save, &Button4::clicked, this, [this] { [[maybe_unused]] QCoro::Task<void> saving = save(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(m_field);
    layout->addWidget(m_save);
}

ProjectnamesheetABottom::~ProjectnamesheetABottom()
{
    delete m_field; // gives its input back to the model, which then releases it
    m_model->maybeDispose();
}

QLineEdit *ProjectnamesheetABottom::nameField() const
{
    return m_field->input();
}

QCoro::Task<void> ProjectnamesheetABottom::save()
{
    const Save save = m_store;
    const QString name = m_field->input()->text();
    return saveOnceThenClose([save, name] { return save(name); });
}
