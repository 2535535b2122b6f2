/*
 * Shows one project as a collapsible panel and connects its icons and buttons to the project
 * actions. The header is a checkable button whose checked state is the only record of open or
 * closed: toggling it turns the arrow, shows or hides the body and emits openChanged(). The fact
 * rows and buttons are built once, in the constructor, from the given summary. Their handlers keep
 * guarded pointers and copies of ids and texts, because an action may outlast the panel it was
 * started from.
 */
#include "project_panel.h"

#include "project_actions.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"
#include "tessel/ts_focus.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QTransform>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 24;
constexpr int kFactGap = 8;

// The actions get the window and not the panel, so sheets and notices still have a place to show
// when the panel is replaced during a wait. A panel already gone gives a null pointer, which
// confirm() takes as a refusal.
QPointer<QWidget> windowOf(const QPointer<QWidget> &widget)
{
    return widget ? QPointer<QWidget>(widget->window()) : QPointer<QWidget>();
}

TsButtonOptions panelButtonOptions(const TesselTheme &theme, bool destructive)
{
    TsButtonOptions options;
    options.textStyle = theme.titleSmall();
    options.textStyle.color = destructive ? theme.error() : Qt::white;
    options.color = theme.primary();
    options.height = 40;
    options.padding = QMargins(16, 0, 16, 0);
    options.borderRadius = 8;
    // The destructive button replaces the primary fill with the error colour at 12 % opacity, so
    // the error-coloured text and border at full strength stay readable on it.
    if (destructive) {
        QColor fill = theme.error();
        fill.setAlphaF(0.12);
        options.color = fill;
        options.borderSide = QPen(theme.error(), 1);
    }
    return options;
}

enum class ProjectAction { AddFacts, Rename, ClearFacts, Delete };

// The four buttons under a project's facts; the sheet or question opens over the window.
QCoro::Task<void> runProjectAction(ProjectAction action, QPointer<QWidget> panel, QPointer<UserProfileModel> model,
                                   qint64 projectId, QString name)
{
    // Looked up before the first wait, while the panel is most likely still there; from here on
    // the panel itself is not used.
    const QPointer<QWidget> window = windowOf(panel);
    switch (action) {
    case ProjectAction::AddFacts:
        co_await addFactWithSheet(window, model, projectId);
        break;
    case ProjectAction::Rename:
        co_await renameWithSheet(window, model, projectId, name);
        break;
    case ProjectAction::ClearFacts:
        co_await clearFactsIfConfirmed(window, model, projectId);
        break;
    case ProjectAction::Delete:
        co_await deleteProjectIfConfirmed(window, model, projectId);
        break;
    }
}

TesselIconButton::Configuration factIcon(TsGlyph glyph, const TesselTheme &theme)
{
    TesselIconButton::Configuration configuration;
    configuration.icon = {glyph, kIconSize, theme.primaryText()};
    configuration.buttonSize = 32;
    return configuration;
}

} // namespace

ProjectPanelHeader::ProjectPanelHeader(QWidget *parent)
    : QAbstractButton(parent)
    , m_name(new TsLabel(this))
    , m_count(new TsLabel(this))
    , m_arrow(new TsLabel(this))
{
    // Being checkable, the button toggles by itself on a click or Space, and no separate open flag
    // is needed.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus); // the focus mark shows for the keyboard only
    m_name->setWordWrap(true);
    m_count->setObjectName(QStringLiteral("factCount"));
    m_arrow->setFixedSize(kIconSize, kIconSize);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(m_name, 1);
    row->addWidget(m_count);
    row->addWidget(m_arrow);
    // The arrow depends on the checked state, so each toggle applies the look again. Qt drops the
    // signal's bool, as applyLook() takes no argument.
    connect(this, &QAbstractButton::toggled, this, &ProjectPanelHeader::applyLook);
}

void ProjectPanelHeader::showProject(const QString &name, qint64 factCount)
{
    m_name->setText(name);
    m_count->setText(QString::number(factCount) + QStringLiteral("facts"));
    setAccessibleName(name);
    // The constructor sets no fonts and no arrow, so the header gets its first look here.
    applyLook();
}

void ProjectPanelHeader::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    TextStyleHelper::override(theme.bodyMedium(), {.fontWeight = QFont::DemiBold}).applyTo(m_name);
    TextStyleHelper::override(theme.bodySmall(), {.color = theme.secondaryText()}).applyTo(m_count);
    // Drawn for the screen's pixel ratio, so the arrow is sharp on high-density displays.
    const QPixmap arrow = glyphPixmap({TsGlyph::ArrowDropDown, kIconSize, theme.primaryText()}, isRightToLeft(),
                                      devicePixelRatioF());
    // The one downward glyph serves both states: turned by 180 degrees it points up while the
    // panel is open.
    m_arrow->setPixmap(isChecked() ? arrow.transformed(QTransform().rotate(180)) : arrow);
}

void ProjectPanelHeader::paintEvent(QPaintEvent *)
{
    if (!showsFocusFrame(this))
        return;
    QPainter painter(this);
    painter.setPen(QPen(TesselTheme::of(this).primary(), 1, Qt::DotLine));
    // A one-pixel outline drawn without antialiasing reaches one pixel past the rectangle's width
    // and height, hence 3 at the far sides against 2 at the near ones. In a header 100 wide the
    // frame covers pixels 2 to 97 and leaves two free on each side.
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

ProjectPanel::ProjectPanel(const ProjectSummary &project, bool open, QPointer<UserProfileModel> model, QWidget *parent)
    : QWidget(parent)
    , m_projectId(project.value(QStringLiteral("id")).toInteger())
    , m_header(new ProjectPanelHeader(this))
    , m_body(new QWidget(this))
{
    setObjectName(QStringLiteral("projectPanel"));
    m_header->showProject(project.value(QStringLiteral("name")).toString(),
                          project.value(QStringLiteral("factCount")).toInteger());
    // Set before the connection below, so building an open panel emits no openChanged(); the
    // body's visibility therefore has to be set by hand. The header's own connection already
    // exists, so the arrow does turn.
    m_header->setChecked(open);
    m_body->setVisible(open);
    connect(m_header, &QAbstractButton::toggled, this, [this](bool isOpen) {
        m_body->setVisible(isOpen);
        emit openChanged(m_projectId, isOpen);
    });

    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(16, 0, 16, 16);
    body->setSpacing(kFactGap);
    // A summary without facts gives an empty array, and the body then holds just the buttons.
    for (const QJsonValue &fact : project.value(QStringLiteral("facts")).toArray()) {
        QWidget *row = makeFactRow(fact.toObject(), model);
        m_factRows.append(row);
        body->addWidget(row);
    }
    body->addSpacing(4);
    body->addWidget(makeButtons(project, model));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_body);
}

bool ProjectPanel::isOpen() const
{
    return m_header->isChecked();
}

QWidget *ProjectPanel::makeFactRow(const QJsonObject &fact, QPointer<UserProfileModel> model)
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    // A local copy lets the handlers capture the number instead of reaching into the panel.
    const qint64 projectId = m_projectId;
    const qint64 factId = fact.value(QStringLiteral("id")).toInteger();
    const QString text = fact.value(QStringLiteral("text")).toString();
    const QPointer<QWidget> self(this);

    auto *row = new QWidget(m_body);
    row->setObjectName(QStringLiteral("factRow"));
    auto *label = new TsLabel(text, row);
    label->setWordWrap(true);
    theme.bodyMedium().applyTo(label);
    auto *edit = new TesselIconButton(
        factIcon(TsGlyph::Edit, theme),
        [self, model, projectId, factId, text]() -> QCoro::Task<void> {
            // The arguments are copied into the action before it waits, and nothing captured is
            // read after the wait. That matters in a lambda coroutine: its captures live in the
            // lambda object and not in the coroutine's frame, so they could be gone by then.
            const QPointer<QWidget> window = windowOf(self);
            co_await editFactWithSheet(window, model, projectId, factId, text);
        },
        texts.getText(QStringLiteral("2je16an6")), row);
    auto *remove = new TesselIconButton(
        factIcon(TsGlyph::Delete, theme),
        [self, model, projectId, factId]() -> QCoro::Task<void> {
            const QPointer<QWidget> window = windowOf(self);
            co_await deleteFactNow(window, model, projectId, factId);
        },
        texts.getText(QStringLiteral("wy1edh7x")), row);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(label, 1);
    // Top alignment keeps the icons beside the first line when a long fact wraps.
    layout->addWidget(edit, 0, Qt::AlignTop);
    layout->addWidget(remove, 0, Qt::AlignTop);
    return row;
}

QWidget *ProjectPanel::makeButtons(const ProjectSummary &project, QPointer<UserProfileModel> model)
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    const qint64 projectId = m_projectId;
    const QString name = project.value(QStringLiteral("name")).toString();
    const QPointer<QWidget> self(this);

    auto *strip = new QWidget(m_body);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    struct Action
    {
        const char *key;
        ProjectAction action;
    };
    // The order of this list is the order of the buttons on screen.
    for (const Action &entry :
         {Action{"zy323wd9", ProjectAction::AddFacts}, Action{"a26lqvpg", ProjectAction::Rename},
          Action{"0wtufgl0", ProjectAction::ClearFacts}, Action{"jxmlah6g", ProjectAction::Delete}}) {
        // The entry refers to a list that ends with the loop, so the handler captures this copy.
        // The handler is a plain lambda and no coroutine: runProjectAction() takes everything by
        // value and keeps it in its own frame.
        const ProjectAction action = entry.action;
        auto *button = new TsButton(
            texts.getText(QString::fromLatin1(entry.key)),
            [self, model, projectId, name, action] { return runProjectAction(action, self, model, projectId, name); },
            panelButtonOptions(theme, action == ProjectAction::Delete), strip);
        button->setAccessibleName(button->text());
        // A stretch goes before every button but the first, so four buttons get three equal gaps
        // and the outer two sit at the ends of the strip.
        if (row->count() > 0)
            row->addStretch(1);
        row->addWidget(button);
    }
    return strip;
}

void ProjectPanel::paintEvent(QPaintEvent *)
{
    const TesselTheme &theme = TesselTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.alternate(), 1));
    painter.setBrush(theme.primaryBackground());
    // The half-pixel inset puts the one-wide outline on pixel centres, which keeps its straight
    // edges sharp under antialiasing and inside the widget: 100 wide, it runs from 0.5 to 99.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
