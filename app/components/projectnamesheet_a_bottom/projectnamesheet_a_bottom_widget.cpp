/*
 * Builds a sheet with a title, a name field and a save button, and runs the caller's save function
 * when the button is pressed. Field and button work on parts of the sheet's model, which the sheet
 * owns, so they must be taken down in the right order. The title's text and the theme's styles are
 * filled in by applyLook().
 */
#include "projectnamesheet_a_bottom_widget.h"

#include "components/button4_widget.h"
#include "components/text_field3_widget.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ProjectnamesheetABottom::ProjectnamesheetABottom(const QString &initialName, Save store, QWidget *parent)
    : BottomSheetPanel(parent)
    , m_store(std::move(store))
    , m_model(createModel<ProjectnamesheetABottomModel>(this))
{
    setObjectName(QStringLiteral("projectNameSheet"));
    m_title = new TsLabel(this);
    m_field = new TextField3(wrapWithModel(m_model->textFieldModel.get(), refreshRequest(this)),
                             TsIcon{TsGlyph::Edit, 24, TesselTheme::of(this).primaryText()},
                             QStringLiteral("Project name"), initialName, QStringLiteral("outlined"), this);
    m_save = new Button4(wrapWithModel(m_model->buttonModel.get(), refreshRequest(this)), QStringLiteral("Save"),
                         QStringLiteral("primary"), QStringLiteral("large"), this);
    m_save->setObjectName(QStringLiteral("saveProjectName"));
    connectGuardedPress(
        m_save, &Button4::clicked, [this] { return save(); }, QStringLiteral("Save project name"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(m_title);
    layout->addWidget(m_field);
    layout->addWidget(m_save);
    // Comes last because it writes to the title and the field, which must exist by then.
    applyLook();
}

void ProjectnamesheetABottom::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    m_title->setText(TsLocalizations::of(this).getText(QStringLiteral("qq4pyyef")));
    TextStyleHelper::override(theme.titleMedium(), {.fontWeight = QFont::Bold}).applyTo(m_title);
    m_field->setLeadingIcon(TsIcon{TsGlyph::Edit, 24, theme.primaryText()});
}

// Members are destroyed before QWidget deletes its children. Left to that, the field would outlive
// the model it has to give its input back to, so it is deleted by hand while the model is still
// there.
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
    // The lambda holds its own copies of the function and the name, so it does not reach into the
    // sheet, and edits made after the press do not change what is saved.
    const Save save = m_store;
    const QString name = m_field->input()->text();
    return saveOnceThenClose([save, name] { return save(name); });
}
