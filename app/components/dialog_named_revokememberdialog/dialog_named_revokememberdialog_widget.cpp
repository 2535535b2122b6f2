/*
 * Assembles a titled panel around a member list, with a scroll area for the list and a Close
 * button beneath. The list is created with the dialog, so it lasts for one opening, and the dialog
 * itself takes no part in removing members. The two labels start empty and get their text and
 * style in applyLook, which runs at the end of the constructor, once both exist.
 */
#include "dialog_named_revokememberdialog_widget.h"

#include "components/button2_widget.h"
#include "custom_code/widgets/team_member_list.h"
#include "tessel/fitting_scroll_area.h"
#include "tessel/giving_column.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DialogNamedRevokememberdialog::DialogNamedRevokememberdialog(QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<DialogNamedRevokememberdialogModel>(this, nullptr))
{
    setObjectName(QStringLiteral("revokeMemberDialog"));

    auto *column = new GivingColumn(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    m_title = new TsLabel(this);
    column->addWidget(m_title);
    m_subtitle = new TsLabel(this);
    // Lets the subtitle break over lines instead of widening the panel.
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);
    column->addSpacing(12);

    // The list grows with the members it loads, and scrolls in a window too low for it.
    auto *holder = new QWidget;
    auto *holderColumn = new QVBoxLayout(holder);
    // No margins here, since the outer column already insets everything by 24.
    holderColumn->setContentsMargins(0, 0, 0, 0);
    m_list = new TeamMemberList(holder);
    holderColumn->addWidget(m_list);
    // Takes up the spare height, so a short list sits at the top instead of being spread out.
    holderColumn->addStretch(1);
    column->addGivingWidget(new FittingScrollArea(holder, this), 1);
    column->addSpacing(12);

    m_close = new Button2(wrapWithModel(m_model->buttonModel.get(), refreshRequest(this)), QStringLiteral("Close"),
                          QStringLiteral("outline"), QStringLiteral("medium"), this);
    connect(m_close, &Button2::clicked, this, [this] {
        // The result is 0 even when members were removed while the dialog was open.
        if (ModalOverlay *overlay = ModalOverlay::of(this))
            overlay->done(0);
    });
    auto *buttons = new QHBoxLayout;
    // Pushes Close to the trailing edge.
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    column->addLayout(buttons);
    applyLook();
}

void DialogNamedRevokememberdialog::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    m_title->setText(texts.getText(QStringLiteral("q13lkwnu")));
    TsTextStyle titleStyle = theme.titleLarge();
    titleStyle.color = theme.primaryText();
    titleStyle.applyTo(m_title);
    m_subtitle->setText(texts.getText(QStringLiteral("icjnjsox")));
    TsTextStyle subtitleStyle = theme.bodyMedium();
    subtitleStyle.color = theme.secondaryText();
    subtitleStyle.applyTo(m_subtitle);
}

DialogNamedRevokememberdialog::~DialogNamedRevokememberdialog() = default;

QCoro::Task<void> showRevokeMemberDialog(QWidget *context)
{
    co_await showDialog(context, new DialogNamedRevokememberdialog, 0);
}
