/*
 * Builds the sidebar's widgets once and fills them in a second pass: the build functions create
 * the labels and most navigation items without text, then applyLook() sets texts, fonts and
 * colours from the theme and localizations. applyLook() ends in refresh(), which reads the
 * signed-in user and cuts the name and account type to the fonts just set, so a new look and a new
 * user end on the same path. The navigation presses open other pages by name, except for key
 * management, which sets a flag on the shared page model and has it update the page.
 */
#include "profile_sidebar.h"

#include "auth/auth_util.h"
#include "components/app_icon/app_icon.h"
#include "components/initials_badge/initials_badge.h"
#include "components/manageapikeys/manageapikeys.h"
#include "components/nav_item/nav_item492b63a8.h"
#include "components/tap_area/tap_area.h"
#include "components/theme_toggle/theme_toggle.h"
#include "custom_code/functions/get_initials.h"
#include "pages/multi_prompt_workspace/workspace_sidebar.h"
#include "pages/user_profile/sections/profile_layout.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/nav/nav.h"
#include "tessel/page_scroller.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 260;
constexpr int kAvatarSize = 32;

// With no user record the account type is an empty string, so the foot's second line is blank.
QString accountTypeOf(const std::optional<UsersRecord> &record)
{
    return record ? record->accountType() : QString();
}

// applyLook() gets the item back through the area's content(), so the area is the only handle the
// class keeps on a navigation item.
TapArea *navArea(QWidget *item, const QString &objectName, QWidget *parent)
{
    auto *area = new TapArea(item, parent);
    area->setObjectName(objectName);
    return area;
}

} // namespace

// The model is kept as a plain pointer and read by the press handlers, so it has to outlive the
// sidebar.
ProfileSidebar::ProfileSidebar(UserProfileModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("profileSidebar"));
    setFixedWidth(kWidth);
    // Without this the Window colour that applyLook() puts in the palette would not be painted.
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 16);
    column->setSpacing(16);
    column->addWidget(buildHead());
    // The navigation takes all the height left over, which keeps the foot at the bottom.
    column->addWidget(buildNavigation(), 1);
    column->addWidget(buildFoot());
    // Has to follow the three build calls: it uses the labels, items, foot and avatar they create.
    applyLook();
}

QWidget *ProfileSidebar::buildHead()
{
    auto *head = new QWidget(this);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_appIcon = createAppIconButton(head);
    m_productName = new TsLabel(head);
    row->addWidget(m_appIcon);
    row->addWidget(m_productName, 1);
    return head;
}

QWidget *ProfileSidebar::buildNavigation()
{
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // Handed to wrapWithModel() with each item's own model, so that an item can have the whole
    // page updated.
    const std::function<void()> rebuild = [this] { m_model->updatePage(); };
    m_workspaceCaption = new TsLabel(list);
    // This item gets its final text here, and applyLook() sets only its accessible name from the
    // same words; the two literals must stay equal. The other items start empty and are named by
    // applyLook().
    m_workspace = navArea(new NavItem492b63a8(wrapWithModel(m_model->navItem492b63a8Model1.get(), rebuild),
                                              QStringLiteral("orvane Workspace")),
                          QStringLiteral("navWorkspace"), list);
    m_chatHistory = navArea(
        new NavItem492b63a8(wrapWithModel(m_model->navItem492b63a8Model2.get(), rebuild), QString()),
        QStringLiteral("navChatHistory"), list);
    m_systemCaption = new TsLabel(list);
    m_payment = navArea(new NavItem492b63a8(wrapWithModel(m_model->navItem492b63a8Model3.get(), rebuild), QString()),
                        QStringLiteral("navPayment"), list);
    m_manageKey = navArea(
        new Manageapikeys(wrapWithModel(m_model->manageapikeysModel.get(), rebuild), TsGlyph::Key, QString()),
        QStringLiteral("navManageKey"), list);
    m_themeToggle = new ThemeToggle(list);

    column->addWidget(m_workspaceCaption);
    column->addWidget(m_workspace);
    column->addWidget(m_chatHistory);
    column->addSpacing(12);
    column->addWidget(m_systemCaption);
    column->addWidget(m_payment);
    column->addWidget(m_manageKey);
    // The alignment keeps the toggle at its own width at the start side, which is the right in a
    // right-to-left layout.
    column->addWidget(m_themeToggle, 0, Qt::AlignLeading);
    // Takes up the spare height, so the items stay together at the top when the list is shorter
    // than the scroller.
    column->addStretch(1);
    auto *scroller = new PageScroller(list, this);
    // The viewport stays unfilled so that the sidebar's own background shows behind the list.
    scroller->viewport()->setAutoFillBackground(false);

    connect(m_workspace, &TapArea::clicked, this, [this] { goNamed(this, QStringLiteral("MultiPromptWorkspace")); });
    connect(m_chatHistory, &TapArea::clicked, this, [this] { goNamed(this, QStringLiteral("ChatHistory")); });
    // The press lasts while the purchase screen shows: a second tap pushes no second one.
    connectGuardedPress(m_payment, &TapArea::clicked, pushingPress(this, QStringLiteral("PaymentPage")),
                        QStringLiteral("Open payment"));
    // The flag is set in the function given to updatePage(), which ties the change to the page
    // update. That inner function captures the model pointer itself and so does not reach through
    // the sidebar.
    connect(m_manageKey, &TapArea::clicked, this,
            [this] { m_model->updatePage([model = m_model] { model->showKeyManagement = true; }); });
    return scroller;
}

QWidget *ProfileSidebar::buildFoot()
{
    m_foot = new QFrame(this);
    // The style sheet in applyLook() selects the frame by this name, so the border goes to the
    // foot alone and not to the widgets in it; both places must use the same name.
    m_foot->setObjectName(QStringLiteral("profileSidebarFoot"));
    m_foot->setFixedHeight(70);
    auto *row = new QHBoxLayout(m_foot);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    m_avatar = new InitialsBadge(kAvatarSize, m_foot);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_name = new TsLabel(m_foot);
    m_name->setObjectName(QStringLiteral("sidebarName"));
    m_type = new TsLabel(m_foot);
    m_type->setObjectName(QStringLiteral("sidebarAccountType"));
    // Ignoring the width hint stops a long name from widening the foot; the lines simply take the
    // width the row has left.
    for (QLabel *line : {m_name, m_type})
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The equal stretches above and below centre the two lines beside the avatar.
    lines->addStretch(1);
    lines->addWidget(m_name);
    lines->addWidget(m_type);
    lines->addStretch(1);
    row->addWidget(m_avatar);
    row->addLayout(lines, 1);
    return m_foot;
}

namespace {

// The foot's room for the name and type lines: the sidebar less its margins, the
// box's padding, the avatar and the gap beside it.
constexpr int kFootTextRoom = kWidth - 2 * 16 - 2 * 12 - kAvatarSize - 10;

// One line, cut with an ellipsis.
void setElided(QLabel *label, const QString &text)
{
    // The tooltip and the accessible name keep the full text, since the visible one may be cut.
    label->setToolTip(plainToolTip(text));
    label->setAccessibleName(text);
    // The room is 260 - 32 - 24 - 32 - 10 = 162 pixels. Being a constant, it also works before the
    // layout has given the label a width. The cut depends on the label's font at this moment, so a
    // later font change needs a new call.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, kFootTextRoom));
}

} // namespace

// Reads the user afresh on each call and touches only the foot, so it can run alone when just the
// user's data has changed.
void ProfileSidebar::refresh()
{
    const QString name = currentUserDisplayName();
    m_avatar->setText(getInitials(name));
    m_avatar->setAccessibleName(m_avatar->text());
    setElided(m_name, name);
    setElided(m_type, accountTypeOf(currentUserRecord()));
}

void ProfileSidebar::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    // Starts from the current palette and replaces one colour, so the other roles are kept; the
    // theme toggle gets the same palette further down.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme.secondaryBackground());
    setPalette(colours);

    m_productName->setText(texts.getText(QStringLiteral("tv990n40")));
    TextStyleHelper::override(theme.headlineSmall(), {.fontWeight = QFont::Black}).applyTo(m_productName);
    m_workspaceCaption->setText(texts.getText(QStringLiteral("nx4z8yzz")));
    m_systemCaption->setText(texts.getText(QStringLiteral("ib8lpx2h")));
    for (QLabel *caption : {m_workspaceCaption, m_systemCaption})
        TextStyleHelper::override(theme.labelSmall(), {.color = theme.secondaryText(), .fontWeight = QFont::DemiBold})
            .applyTo(caption);

    const QString workspace = QStringLiteral("orvane Workspace");
    const QString history = texts.getText(QStringLiteral("45mlsmb1"));
    const QString payment = texts.getText(QStringLiteral("yfxmfaei"));
    const QString manageKey = texts.getText(QStringLiteral("76v4xepl"));
    // These casts are unchecked: they hold because buildNavigation() put exactly these types into
    // the areas. Changing an item's type there means changing its cast here.
    static_cast<NavItem492b63a8 *>(m_chatHistory->content())->setText(history);
    static_cast<NavItem492b63a8 *>(m_payment->content())->setText(payment);
    static_cast<Manageapikeys *>(m_manageKey->content())->setText(manageKey);
    m_workspace->setAccessibleName(workspace);
    m_chatHistory->setAccessibleName(history);
    m_payment->setAccessibleName(payment);
    m_manageKey->setAccessibleName(manageKey);
    for (QWidget *area : {static_cast<QWidget *>(m_workspace), static_cast<QWidget *>(m_chatHistory),
                          static_cast<QWidget *>(m_payment), static_cast<QWidget *>(m_manageKey)}) {
        // The text was set on the item inside, so the area around it is told to have its size
        // worked out again and to repaint.
        area->updateGeometry();
        area->update();
    }
    m_themeToggle->setPalette(colours);

    // HexArgb writes the colour as #AARRGGBB, so a partly transparent theme colour keeps its alpha
    // in the style sheet.
    m_foot->setStyleSheet(QStringLiteral("QFrame#profileSidebarFoot { border: 1px solid %1; border-radius: 8px; }")
                              .arg(theme.alternate().name(QColor::HexArgb)));
    m_avatar->setLook(theme.primary(),
                      TextStyleHelper::override(theme.labelMedium(), {.fontWeight = QFont::Bold}).font);
    TextStyleHelper::override(theme.bodyMedium(), {.fontWeight = QFont::DemiBold}).applyTo(m_name);
    TextStyleHelper::override(theme.labelSmall(), {.color = theme.secondaryText()}).applyTo(m_type);
    alignTextToStart({m_productName, m_workspaceCaption, m_systemCaption, m_name, m_type});
    refresh(); // the user's values are cut to the new fonts
}
