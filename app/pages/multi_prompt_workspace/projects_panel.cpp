/*
 * Builds a fixed-width column of buttons from a list of project objects and reports clicks as
 * signals carrying ids. New data through setProjects and a change of look through applyLook both
 * end in rebuild(), which throws the old rows away and makes them again from m_projects and
 * m_current. The panel doesn't move the highlight on a click: it emits projectChosen and shows the
 * new choice when setProjects is next called with that id. Id 0 stands for no project.
 */
#include "pages/multi_prompt_workspace/projects_panel.h"

#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 220;
// The brand blue at 30 percent opacity, so that the sheet's ground shows through. It is written
// into style sheets with HexArgb, because the plain name() would drop the alpha.
const QColor kChosen = [] {
    QColor blue = TesselTheme::brandBlue();
    blue.setAlphaF(0.3f);
    return blue;
}();

QPushButton *rowButton(const QString &objectName, bool chosen)
{
    auto *row = new QPushButton;
    row->setObjectName(objectName);
    row->setCursor(Qt::PointingHandCursor);
    row->setFlat(true);
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; border-radius: 6px; padding: 6px; "
                                      "background: %1; }")
                           .arg(chosen ? kChosen.name(QColor::HexArgb) : QStringLiteral("transparent")));
    return row;
}

} // namespace

ProjectsPanel::ProjectsPanel(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QWidget(this))
    , m_rowsLayout(new QVBoxLayout(m_rows))
{
    setObjectName(QStringLiteral("projectsPanel"));
    setFixedWidth(kWidth);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(15);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
    applyLook();
}

// Returns early when both the list and the chosen id are unchanged, which spares a rebuild on
// refreshes that bring nothing new. m_current starts at -1, so even a first call with an empty
// list and id 0 gets past the check and highlights the "no project" row.
void ProjectsPanel::setProjects(const QList<ProjectSummary> &projects, qint64 currentProjectId)
{
    if (projects == m_projects && currentProjectId == m_current)
        return;
    m_projects = projects;
    m_current = currentProjectId;
    rebuild();
}

void ProjectsPanel::applyLook()
{
    // Goes straight to rebuild(), since the data is unchanged here and setProjects would return
    // early. Texts, fonts and colours are read while the rows are made, so making them again is
    // what applies a new theme or language.
    rebuild();
}

void ProjectsPanel::rebuild()
{
    // takeAt(0) returns null once the layout is empty, which ends the loop. The layout item is
    // deleted at once, but its widget with deleteLater(), because a rebuild may be set off by a
    // click on one of these very rows, whose signal is then still being delivered.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);

    auto *heading = new TsLabel(texts.getText(QStringLiteral("13qypld3")));
    heading->setObjectName(QStringLiteral("projectsHeading"));
    theme.titleSmall().applyTo(heading);
    m_rowsLayout->addWidget(heading);

    QPushButton *none = rowButton(QStringLiteral("noProject"), m_current == 0);
    none->setText(texts.getText(QStringLiteral("jqlg651f")));
    theme.bodyMedium().applyTo(none);
    connect(none, &QPushButton::clicked, this, [this] { emit projectChosen(0); });
    m_rowsLayout->addWidget(none);

    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(12);
    for (const ProjectSummary &project : m_projects) {
        const qint64 id = project.value(QStringLiteral("id")).toInteger();
        const bool chosen = id == m_current;
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("projectRow"));
        box->setAttribute(Qt::WA_StyledBackground);
        // The selector names the box, so the ground and radius don't spread to the buttons inside
        // it.
        box->setStyleSheet(QStringLiteral("QWidget#projectRow { border-radius: 6px; background: %1; }")
                               .arg(chosen ? kChosen.name(QColor::HexArgb) : QStringLiteral("transparent")));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 6);
        boxLayout->setSpacing(6);
        QPushButton *name = rowButton(QStringLiteral("projectName"), false);
        // The font is set before the text is measured, otherwise the name would be cut to the
        // width of another font.
        theme.bodyMedium().applyTo(name);
        const QString fullName = project.value(QStringLiteral("name")).toString();
        name->setText(name->fontMetrics().elidedText(fullName, Qt::ElideRight, 2 * (kWidth - 16)));
        name->setToolTip(plainToolTip(fullName));
        name->setAccessibleName(fullName);
        connect(name, &QPushButton::clicked, this, [this, id] { emit projectChosen(id); });
        boxLayout->addWidget(name);
        // Chats are listed for the chosen project only. A project without a "chats" array gives an
        // empty one, and so no lines.
        if (chosen) {
            for (const QJsonValue &chatValue : project.value(QStringLiteral("chats")).toArray()) {
                const QJsonObject chat = chatValue.toObject();
                const qint64 chatId = chat.value(QStringLiteral("id")).toInteger();
                QPushButton *line = rowButton(QStringLiteral("projectChat"), false);
                theme.bodySmall().applyTo(line);
                const QString title = chat.value(QStringLiteral("title")).toString();
                // Cut to 180 pixels (220 - 40), which leaves room for the 16 pixel indent and the
                // 6 pixel padding on either side. The accessible name keeps the full title.
                line->setText(line->fontMetrics().elidedText(title, Qt::ElideRight, kWidth - 40));
                line->setAccessibleName(title);
                line->setContentsMargins(16, 0, 0, 0);
                // Added to the present sheet, since setStyleSheet replaces the whole text and the
                // row's own rule would be lost.
                line->setStyleSheet(line->styleSheet() + QStringLiteral("QPushButton { margin-left: 16px; }"));
                connect(line, &QPushButton::clicked, this, [this, chatId] { emit chatTapped(chatId); });
                boxLayout->addWidget(line);
            }
        }
        listLayout->addWidget(box);
    }
    m_rowsLayout->addWidget(list);

    TsButtonOptions options;
    options.textStyle = theme.titleSmall();
    options.height = 30;
    options.color = theme.secondaryBackground();
    options.borderRadius = 8;
    options.padding = QMargins(12, 0, 12, 0);
    m_add = new TsButton(texts.getText(QStringLiteral("g5fuabww")),
                         [this]() -> QCoro::Task<> {
                             // onNewProject is looked up at the press, not when the button is
                             // built, so it can be set after construction. While it is unset, a
                             // press does nothing.
                             if (onNewProject)
                                 co_await onNewProject();
                         },
                         options);
    m_add->setObjectName(QStringLiteral("addProject"));
    m_rowsLayout->addWidget(m_add);
}
