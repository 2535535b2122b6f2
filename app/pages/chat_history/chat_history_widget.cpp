/*
 * Builds the page that lists stored chats: a header with a search field, a row of filter chips,
 * and a stack that holds a spinner and the list. A chip, a change of the search text and each show
 * end in refresh, which queries the matching chat ids and hands them to the list, where the cards
 * read their own chats. The filter lives in the model and the search text in the line edit, so
 * refresh needs no arguments. applyLook sets texts and colours without a query, and needs the
 * widgets to be built first.
 */
#include "chat_history_widget.h"

#include "components/action_feedback.h"
#include "components/app_icon/app_icon.h"
#include "components/text_field/text_field_widget.h"
#include "custom_code/actions/stores/chats_store.h"
#include "history_list.h"
#include "tessel/internationalization.h"
#include "tessel/nav/nav.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"
#include "tessel/ts_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

void fill(QWidget *widget, const QColor &color)
{
    // A child widget does not paint its palette's Window colour unless auto-fill is on.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

QPushButton *makeChip(QWidget *parent)
{
    auto *chip = new QPushButton(parent);
    // Two other numbers depend on this height: the 17px corner radius in styleChip, half of 34,
    // and the filter row's 58, which is 34 plus margins of 12 above and below.
    chip->setFixedHeight(34);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

void styleChip(QAbstractButton *chip, bool active, const TesselTheme &theme)
{
    const QColor background = active ? theme.secondary() : theme.primaryBackground();
    // Qt style sheets read the #AARRGGBB form, so a translucent theme colour keeps its alpha.
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 17px;"
                                       " padding: 0 14px; }")
                            .arg(background.name(QColor::HexArgb), theme.primaryText().name(QColor::HexArgb)));
}

} // namespace

ChatHistory::ChatHistory(QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<ChatHistoryModel>(this))
{
    setObjectName(QStringLiteral("ChatHistory"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    m_line = new QWidget(this);
    m_line->setFixedHeight(1);
    fill(m_line, TesselTheme::of(this).alternate());
    column->addWidget(m_line);
    column->addWidget(buildFilterRow());

    m_body = new QStackedWidget(this);
    auto *spinnerPage = new QWidget(m_body);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    m_spinner = new TsSpinner(50, spinnerPage);
    m_spinner->setColor(TesselTheme::of(this).primary());
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_list = new HistoryList(m_body);
    // Card models are made for the cards placed only; a chat scrolled far away has none.
    m_list->setModelProvider([this](qint64 chatId) {
        // The key is the chat id, so a model belongs to a chat and not to the card widget, which
        // shows other chats as the list scrolls.
        HistoryCardModel *cardModel = m_model->historyCardModels->getModel(QString::number(chatId), 0);
        wrapWithModel(cardModel, refreshRequest(this));
        return cardModel;
    });
    // A QStackedWidget makes the first page added the current one, so the spinner shows until
    // refresh brings the list forward.
    m_body->addWidget(spinnerPage);
    m_body->addWidget(m_list);
    auto *bodyFrame = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(bodyFrame);
    bodyLayout->setContentsMargins(16, 12, 16, 0);
    bodyLayout->addWidget(m_body);
    // The stretch gives the body all the height that the header, line and filter row leave over.
    column->addWidget(bodyFrame, 1);

    // The query is local and quick, so the list follows every keystroke.
    connect(searchField(), &QLineEdit::textChanged, this, [this] { refresh(); });
    // Has to come after the header and filter row are built, because it writes to their labels,
    // buttons and chips.
    applyLook();
}

ChatHistory::~ChatHistory()
{
    // The models are disposed of here and freed with m_model. The child widgets are deleted later
    // still, by the QWidget base, so their destructors must not reach into these models.
    m_model->dispose();
}

QWidget *ChatHistory::buildHeader()
{
    m_header = new QWidget(this);
    auto *column = new QVBoxLayout(m_header);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(16);
    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(10);
    auto *brand = new QHBoxLayout;
    brand->setSpacing(8);
    m_productName = new TsLabel(m_header);
    m_screenTitle = new TsLabel(m_header);
    brand->addWidget(createAppIconButton(m_header));
    brand->addWidget(m_productName);
    brand->addStretch(1);
    titles->addLayout(brand);
    titles->addWidget(m_screenTitle);
    top->addLayout(titles);
    top->addStretch(1);
    auto *link = new QPushButton(m_header);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &QPushButton::clicked, this, [this] { goNamed(this, QStringLiteral("MultiPromptWorkspace")); });
    m_workspaceLink = link;
    top->addWidget(link);
    top->addSpacing(8);
    // The account button's action holds a guarded pointer instead of this, so it does nothing if
    // the page is already gone when it runs.
    QPointer<ChatHistory> self(this);
    TesselIconButton::Configuration account;
    account.icon = {TsGlyph::Account, 25, TesselTheme::brandBlue()};
    m_accountButton = new TesselIconButton(
        account,
        [self]() -> QCoro::Task<void> {
            const QString profile = QStringLiteral("UserProfile");
            if (self)
                co_await pushNamed(self, profile);
        },
        QString(), m_header);
    top->addWidget(m_accountButton);
    column->addLayout(top);
    // Uses the model's text field model, so m_model has to be set before the header is built; the
    // constructor does that in its initializer list.
    m_search = new TextField(wrapWithModel(m_model->textFieldModel.get(), refreshRequest(this)), QString(), QString(),
                             {TsGlyph::Search, 24, QColor()}, QStringLiteral("Search queries..."), QString(),
                             QStringLiteral("outlined"), m_header);
    column->addWidget(m_search);
    return m_header;
}

QWidget *ChatHistory::buildFilterRow()
{
    auto *scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    // The row widens with the scroller, and once the page is narrower than the row's minimum width
    // it scrolls sideways instead of squeezing the chips.
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setFixedHeight(58);
    auto *row = new QWidget(scroller);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    m_allSessions = new TsLabel(row);
    layout->addWidget(m_allSessions);
    QPushButton *all = makeChip(row);
    all->setIconSize({16, 16});
    connect(all, &QPushButton::clicked, this, [this] { setStarredOnly(false); });
    QPushButton *starred = makeChip(row);
    connect(starred, &QPushButton::clicked, this, [this] { setStarredOnly(true); });
    m_allChip = all;
    m_starredChip = starred;
    layout->addWidget(all);
    layout->addWidget(starred);
    layout->addStretch(1);
    scroller->setWidget(row);
    return scroller;
}

QLineEdit *ChatHistory::searchField() const
{
    return m_search->input();
}

// Compares with the list because refresh is the one place that changes the current page, and it
// moves to the list and never back.
bool ChatHistory::isShowingSpinner() const
{
    return m_body->currentWidget() != m_list;
}

// The chips are not checkable buttons. The choice is kept in the model alone and both chips are
// styled from it, so a click on the active chip simply queries again.
void ChatHistory::setStarredOnly(bool starredOnly)
{
    m_model->starredOnly = starredOnly;
    refresh();
}

void ChatHistory::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    fill(this, theme.primaryBackground());
    fill(m_header, theme.secondaryBackground());
    m_productName->setText(texts.getText(QStringLiteral("0s936g53")));
    TextStyleHelper::override(theme.titleLarge(),
                              {.color = TesselTheme::brandBlue(), .fontSize = 24, .fontWeight = QFont::Bold})
        .applyTo(m_productName);
    m_screenTitle->setText(texts.getText(QStringLiteral("5ndkqnc7")));
    TextStyleHelper::override(theme.titleLarge(), {.fontSize = 25, .fontWeight = QFont::Bold}).applyTo(m_screenTitle);
    m_workspaceLink->setText(texts.getText(QStringLiteral("vcbl8vrr")));
    m_workspaceLink->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; }").arg(TesselTheme::brandBlue().name(QColor::HexArgb)));
    m_accountButton->setAccessibleName(texts.getText(QStringLiteral("ge2k6p20")));
    m_accountButton->setToolTip(m_accountButton->accessibleName());
    m_allSessions->setText(texts.getText(QStringLiteral("9qc8qob2")));
    TextStyleHelper::override(theme.bodyMedium(), {.fontSize = 14}).applyTo(m_allSessions);
    // The colour, mirroring and pixel density are baked into the pixmap, so the icon is drawn anew
    // with each look and not just once in buildFilterRow.
    m_allChip->setIcon(QIcon(glyphPixmap({TsGlyph::Check, 16, theme.primaryText()}, isRightToLeft(), devicePixelRatioF())));
    // This chip shows only an icon, so it borrows the text of the label beside it as its
    // accessible name.
    m_allChip->setAccessibleName(texts.getText(QStringLiteral("9qc8qob2")));
    m_starredChip->setText(texts.getText(QStringLiteral("mvqzd5ks")));
    m_starredChip->setAccessibleName(m_starredChip->text());
    // The active chip depends on the filter as well as the theme, so both are styled here from the
    // model, just as refresh does.
    styleChip(m_allChip, !m_model->starredOnly, theme);
    styleChip(m_starredChip, m_model->starredOnly, theme);
}

void ChatHistory::refresh()
{
    // Styled before the query, so the chips show the chosen filter even when the query fails and
    // the list keeps its former chats.
    styleChip(m_allChip, !m_model->starredOnly, TesselTheme::of(this));
    styleChip(m_starredChip, m_model->starredOnly, TesselTheme::of(this));
    ActionValue<QList<qint64>> chats = listChats(m_model->starredOnly, searchField()->text());
    // A failed query leaves the list as it was; the spinner only stands in for a list
    // that has not been read yet.
    if (chats)
        m_list->setChatIds(std::move(chats.value()));
    else
        reportFailure(this, chats.result());
    // Runs after a failed query too, so a first query that fails ends in an empty list and not in
    // a spinner that never stops.
    m_body->setCurrentWidget(m_list);
}

void ChatHistory::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Queries at every show, not just the first, so chats changed while the page was hidden appear
    // as they now are.
    refresh();
}

void ChatHistory::mousePressEvent(QMouseEvent *event)
{
    // A tap outside a field takes the keyboard focus away.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
