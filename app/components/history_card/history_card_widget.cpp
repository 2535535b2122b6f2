/*
 * Shows one chat as a reusable card and runs its actions: rename, delete, star, PDF export and
 * opening in the workspace. The constructor builds the parts once, bind() swaps in another chat
 * with its model, and applyLook() and showChat() refill the parts. The actions are coroutines that
 * may resume after the card was bound again or destroyed. Each therefore copies the chat id and
 * takes weak pointers to what it needs before its first co_await, and uses no member of the card
 * after it. Rename, delete and star end by asking the model to update the page, which brings the
 * new data.
 */
#include "history_card_widget.h"

#include "app_state.h"
#include "components/action_feedback.h"
#include "components/rename_chat_dialog/rename_chat_dialog_widget.h"
#include "custom_code/actions/open_chat_in_workspace.h"
#include "custom_code/actions/pdf_export/export_chat_to_pdfs.h"
#include "log_categories.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"
#include "tessel/util/dates.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

constexpr int kExportNoticeMs = 4000;
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm");

TesselIconButton::Configuration iconConfiguration(TsGlyph glyph, const QColor &color)
{
    TesselIconButton::Configuration configuration;
    configuration.icon = {glyph, 24, color};
    configuration.buttonSize = 32;
    return configuration;
}

// Something that outlives this card widget to show notices and navigate from: the
// window, which the list and its cards sit in.
QPointer<QWidget> windowOf(QWidget *widget)
{
    // window() returns the widget itself while it has no parent window, so the result outlives the
    // card only once the card sits in one.
    return QPointer<QWidget>(widget->window());
}

} // namespace

HistoryCard::HistoryCard(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    // The button handlers hold the card weakly, so a press that arrives after its destruction does
    // nothing. They read self only before their co_await: a lambda's captures live in the closure,
    // not in the coroutine frame, and may be gone on resuming.
    QPointer<HistoryCard> self(this);

    m_title = new ElidedLabel(this);
    m_title->setObjectName(QStringLiteral("historyCardTitle"));
    m_title->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so eventFilter() watches for mouse releases on the title.
    m_title->installEventFilter(this);
    alignTextToStart(m_title);
    m_createdCaption = new TsLabel(this);
    m_created = new TsLabel(this);
    m_updatedCaption = new TsLabel(this);
    m_updated = new TsLabel(this);
    m_divider = new QWidget(this);
    m_divider->setObjectName(QStringLiteral("historyCardDivider"));
    m_divider->setFixedHeight(1);
    m_divider->setAttribute(Qt::WA_StyledBackground);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(TesselTheme::of(this).alternate().name()));

    TsButtonOptions options;
    options.color = TesselTheme::brandBlue();
    options.height = 35;
    options.padding = QMargins(12, 0, 12, 0);
    options.textStyle = TesselTheme::of(this).titleSmall();
    options.textStyle.color = Qt::white;
    TsButtonOptions exportOptions = options;
    exportOptions.width = 125;
    m_export = new TsButton(
        QString(),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->exportToPdf();
        },
        exportOptions, this);
    // Shown while an export runs: the PDF files written so far.
    m_exportProgress = new QProgressBar(this);
    m_exportProgress->setTextVisible(false);
    // As wide as the export button above it, so the two line up.
    m_exportProgress->setFixedSize(125, 4);
    m_exportProgress->hide();
    m_open = new TsButton(
        QString(),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->openChat();
        },
        options, this);
    // The icon colour is left unset here: applyLook() gives edit and delete theirs, and showChat()
    // colours the star.
    m_edit = new TesselIconButton(
        iconConfiguration(TsGlyph::Edit, {}),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->rename(self->m_chat.title);
        },
        QString(), this);
    m_delete = new TesselIconButton(
        iconConfiguration(TsGlyph::Delete, {}),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->deleteChat();
        },
        QString(), this);
    m_star = new TesselIconButton(
        iconConfiguration(TsGlyph::StarOutline, {}),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->toggleStar();
        },
        QString(), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    auto *dates = new QHBoxLayout;
    dates->setSpacing(4);
    for (QLabel *label : {m_createdCaption, m_created, m_updatedCaption, m_updated})
        dates->addWidget(label);
    // The row already holds four labels, so index 2 falls between the created date and the updated
    // caption and sets the two pairs apart.
    dates->insertSpacing(2, 6);
    dates->addStretch(1);
    texts->addLayout(dates);
    // The stretch gives the title all the width that the export column leaves.
    top->addLayout(texts, 1);
    auto *exportColumn = new QVBoxLayout;
    exportColumn->setSpacing(4);
    exportColumn->addWidget(m_export);
    exportColumn->addWidget(m_exportProgress);
    exportColumn->addStretch(1);
    top->addLayout(exportColumn);
    column->addLayout(top);
    column->addWidget(m_divider);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addStretch(1);
    for (QWidget *button : std::initializer_list<QWidget *>{m_edit, m_delete, m_star, m_open})
        bottom->addWidget(button);
    column->addLayout(bottom);
    // Fills in the button texts left empty above. It ends in showChat(), which here works on a
    // chat that bind() has not set yet.
    applyLook();
}

// Stops no running action and does not hide its progress bar; isBusy() tells a caller whether an
// export or an opening is still going on. The model is held weakly and not owned, so actions that
// find it deleted skip their refresh.
void HistoryCard::bind(const HistoryChat &chat, HistoryCardModel *model)
{
    m_chat = chat;
    m_model = model;
    showChat();
}

// The chat's texts in the language in force.
void HistoryCard::showChat()
{
    const HistoryChat &chat = m_chat;
    const QString locale = TsLocalizations::of(this).languageCode();
    // The title follows the width it gets, also one that the list's layout gives it later.
    m_title->setFullText(chat.title.isEmpty() ? QStringLiteral("Untitled Chat") : chat.title);
    m_title->setToolTip(plainToolTip(m_title->fullText()));
    m_created->setText(dateTimeFormat(kDateFormat, chat.createdAt, locale));
    m_updated->setText(dateTimeFormat(kDateFormat, chat.updatedAt, locale));
    // The configuration is copied, changed and set back, so glyph and size stay. Both states use
    // the outline glyph and differ in colour alone.
    TesselIconButton::Configuration star = m_star->configuration();
    star.icon.color = chat.starred ? TesselTheme::starred() : TesselTheme::of(this).alternate();
    m_star->setConfiguration(star);
}

// Relies on the loading state of the two buttons instead of a flag of its own. A rename, a delete
// or a star change does not count as busy.
bool HistoryCard::isBusy() const
{
    return m_export->isLoading() || m_open->isLoading();
}

void HistoryCard::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.secondaryBackground());
    setPalette(palette);
    TextStyleHelper::override(theme.titleLarge(), {.fontSize = 20, .fontWeight = QFont::DemiBold}).applyTo(m_title);
    const TsTextStyle caption = TextStyleHelper::override(theme.bodyMedium(),
                                                          {.fontSize = 15, .fontWeight = QFont::Bold});
    const TsTextStyle date = TextStyleHelper::override(theme.bodySmall(), {.color = theme.secondaryText()});
    m_createdCaption->setText(texts.getText(QStringLiteral("vjsjrmle")));
    m_updatedCaption->setText(texts.getText(QStringLiteral("hdhjnfir")));
    caption.applyTo(m_createdCaption);
    caption.applyTo(m_updatedCaption);
    date.applyTo(m_created);
    date.applyTo(m_updated);
    m_export->setText(texts.getText(QStringLiteral("efpnt5x8")));
    m_export->setAccessibleName(m_export->text());
    m_open->setText(texts.getText(QStringLiteral("a8eudo4w")));
    m_open->setAccessibleName(m_open->text());
    // The star is left out because its colour depends on the chat as well as on the theme.
    for (TesselIconButton *button : {m_edit, m_delete}) {
        TesselIconButton::Configuration configuration = button->configuration();
        configuration.icon.color = theme.primaryText();
        button->setConfiguration(configuration);
    }
    m_edit->setAccessibleName(texts.getText(QStringLiteral("g1izgftx")));
    m_delete->setAccessibleName(texts.getText(QStringLiteral("9vivjs1q")));
    m_exportProgress->setAccessibleName(texts.getText(QStringLiteral("d7rxgxa6")));
    m_star->setAccessibleName(texts.getText(QStringLiteral("mvqzd5ks")));
    // The dates depend on the language and the star's colour on the theme, so the chat has to be
    // shown again after either changes.
    showChat();
}

bool HistoryCard::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, which is valid only for a mouse event. Other buttons and
    // other events go on to the base class.
    if (watched == m_title && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // A tap on the title starts the new name from an empty field.
        startGuardedPress(
            m_title, [this] { return rename(std::nullopt); }, {}, QStringLiteral("Chat title"));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The title is taken by value so that the coroutine frame keeps its own copy while the dialog is
// open; a reference into m_chat could change under it when the card is bound again. The dialog's
// outcome isn't looked at, so the page is also updated when no new name was saved.
QCoro::Task<void> HistoryCard::rename(std::optional<QString> currentTitle)
{
    const qint64 chatId = m_chat.id;
    const QPointer<HistoryCardModel> model = m_model;
    const QPointer<QWidget> window = windowOf(this);
    // Captures the id alone, so the name goes to the chat the dialog was opened for. As a named
    // local it stays alive in the coroutine frame until the dialog is done.
    const RenameChatDialog::Save save = [chatId](QString title) { return renameChat(chatId, std::move(title)); };
    co_await showRenameChatDialog(window, currentTitle, save);
    // The list is queried again in place, so the filter and the search text stay.
    if (model)
        model->updatePage();
}

QCoro::Task<void> HistoryCard::deleteChat()
{
    const qint64 chatId = m_chat.id;
    const QPointer<HistoryCardModel> model = m_model;
    const QPointer<QWidget> window = windowOf(this);
    const bool confirmed = co_await showConfirmDialog(
        window, QStringLiteral("Delete Chat?"),
        QStringLiteral("Are you sure you want to delete this session? This action cannot be undone."),
        QStringLiteral("Yes"), QStringLiteral("No"));
    if (!confirmed)
        co_return;
    // The leading :: picks the free function. Without it the name would find this member, which
    // takes no arguments.
    const ActionResult deleted = co_await ::deleteChat(chatId);
    // A failed delete leaves early, so the workspace session and the list stay as they were.
    if (!deleted) {
        reportFailure(window, deleted);
        co_return;
    }
    // Later prompts must not land in a chat the history no longer lists.
    if (TsAppState::instance().currentChatId == chatId)
        clearWorkspaceSession();
    if (model)
        model->updatePage();
}

QCoro::Task<void> HistoryCard::toggleStar()
{
    const qint64 chatId = m_chat.id;
    const QPointer<HistoryCardModel> model = m_model;
    const QPointer<QWidget> window = windowOf(this);
    // The card's own copy of the chat is not changed here, so the star keeps its old colour until
    // the card is bound to fresh data.
    const ActionResult starred = co_await toggleChatStarred(chatId);
    if (!starred) {
        reportFailure(window, starred);
        co_return;
    }
    if (model)
        model->updatePage();
}

QCoro::Task<void> HistoryCard::exportToPdf()
{
    const qint64 chatId = m_chat.id;
    const QString title = m_chat.title;
    const QPointer<HistoryCardModel> model = m_model;
    const QPointer<QWidget> window = windowOf(this);
    const QPointer<QProgressBar> bar = m_exportProgress;
    // Holds the bar, not the card, and checks it on each call because the card can be destroyed
    // during the export. The first report makes the bar visible; 3 of 12 files sets the range to
    // 12 and fills a quarter.
    PdfExportProgress progress = [bar](int written, int total) {
        if (!bar)
            return;
        bar->setRange(0, total);
        bar->setValue(written);
        bar->show();
    };
    QCoro::Task<QString> exporting = exportChatToPdfs(chatId, title, std::move(progress));
    const QString folder = co_await exporting;
    if (bar)
        bar->hide();
    // An empty folder means that the export failed, and it is stored too, while an unset
    // exportFolder means that no result has been stored. This comes before the window check, so
    // the result is kept even if the window has closed.
    if (model)
        model->exportFolder = folder;
    if (!window)
        co_return;
    showNoticeSnackBar(window,
                       folder.isEmpty() ? QStringLiteral("Export failed — nothing was saved.")
                                        : QStringLiteral("PDFs exported successfully into ORVANE Prompt PDFs!"),
                       kExportNoticeMs);
}

QCoro::Task<void> HistoryCard::openChat()
{
    const qint64 chatId = m_chat.id;
    const QPointer<QWidget> window = windowOf(this);
    // The width passed on is that of the whole window, not of the card, and is read before the
    // wait.
    const double screenWidth = window ? window->width() : width();
    bool opened = true;
    // Only exceptions derived from std::exception become a notice; others pass on to whoever
    // awaits this task.
    try {
        co_await openChatInWorkspace(chatId, screenWidth);
    } catch (const std::exception &error) {
        qCWarning(lcDb).noquote() << QStringLiteral("loadChatIntoWorkspace failed: ") + QString::fromUtf8(error.what());
        // The flag carries the failure out of the handler, so a single window check serves both
        // outcomes.
        opened = false;
    }
    if (!window)
        co_return;
    if (!opened) {
        showNoticeSnackBar(window, TsLocalizations::of(window).getText(QStringLiteral("ag5xbv5d")));
        co_return;
    }
    // Reached only after the chat has loaded without an exception; a failed load leaves the user
    // where they are.
    goNamed(window, QStringLiteral("MultiPromptWorkspace"));
}
