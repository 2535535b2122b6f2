/*
 * Builds one answer pane and keeps it in step with its inputs. The constructor creates the
 * widgets; from then on setInputs(), the arrows and a finished copy change some state and call
 * refresh(), which bounds the shown index, renews colours and texts through applyLook() and swaps
 * the media. applyLook() ends in refreshAnswer(), which lays the answer out again only if its
 * text, width or darkness differs from the last layout. The index lives in the model, counts from
 * 0 at the newest exchange, and also selects the entry in the type and media lists.
 */
#include "prompt_window.h"

#include "app_timings.h"
#include "custom_code/actions/copy_answer.h"
#include "custom_code/widgets/answer_view.h"
#include "custom_code/widgets/local_audio_player.h"
#include "custom_code/widgets/local_image_view.h"
#include "custom_code/widgets/pane_status_bar.h"
#include "tessel/internationalization.h"
#include "tessel/media_library.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Both paddings are used twice: as layout margins and in the sum in answerWidth(). Margins that no
// longer match that sum would give the first layout of the answer a wrong width.
constexpr int kPanePadding = 12;
constexpr int kBodyPadding = 12;

QString textOf(const QWidget *context, const char *key)
{
    return TsLocalizations::of(context).getText(QString::fromLatin1(key));
}

// Two overlapping sheets, drawn in the label colour.
QIcon copyIcon(const QColor &color)
{
    // The pixmap has 36 x 36 device pixels, but with a ratio of 2 the painter works in 18 x 18
    // logical units, so the coordinates below stay within 18.
    QPixmap pixmap(QSize(18, 18) * 2);
    pixmap.setDevicePixelRatio(2);
    // A new QPixmap starts with undefined contents, so it must be cleared before anything is
    // drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6));
    painter.drawRoundedRect(QRectF(6, 6, 9.5, 10.5), 1.5, 1.5);
    // Only the left and top edges of the rear sheet are stroked. The front sheet has no fill, so
    // the other edges would show through it.
    painter.drawPolyline(QPolygonF({QPointF(3, 12.5), QPointF(3, 2.5), QPointF(11.5, 2.5)}));
    return QIcon(pixmap);
}

QToolButton *arrowButton(Qt::ArrowType arrow, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    return button;
}

} // namespace

// The pointer is taken by value, so the coroutine frame holds its own copy, which turns null if
// the pane is deleted during the await. That is why it is tested again before the result is
// stored.
QCoro::Task<void> copyShownExchange(QPointer<PromptWindow> pane)
{
    if (!pane)
        co_return;
    const QString exchange = pane->shownExchange();
    // An empty exchange is handed on as an absent value, not as an empty string.
    std::optional<QString> text;
    if (!exchange.isEmpty())
        text = exchange;
    const bool copied = co_await copyAnswerToClipboard(text);
    if (!pane)
        co_return;
    // The result is kept for a failed copy too; only a successful one raises the notice.
    pane->m_model->copyResult = copied;
    if (copied)
        showNoticeSnackBar(pane, QStringLiteral("Copied"), 1000);
    pane->refresh();
}

PromptWindow::PromptWindow(const PaneInputs &inputs, int width, QWidget *parent)
    : QWidget(parent)
    , m_inputs(inputs)
    , m_width(width)
    , m_model(std::make_unique<PromptWindowModel>())
{
    m_model->_init(this);
    setFixedWidth(width);
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPanePadding, kPanePadding, kPanePadding, kPanePadding);
    column->setSpacing(8);
    m_statusBar = new PaneStatusBar(this);
    column->addWidget(m_statusBar);
    column->addWidget(buildHeader());
    column->addWidget(buildBody(), 1);
    // Must come last: refresh() writes to the status bar, the header and the body widgets, so all
    // of them have to exist by now.
    refresh();
}

// The model is disposed of and freed before the child widgets, which Qt deletes later in
// ~QWidget(). A child's destructor must therefore not reach for the model.
PromptWindow::~PromptWindow()
{
    m_model->maybeDispose();
}

QWidget *PromptWindow::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_title = new ElidedLabel(header);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    alignTextToStart(m_title);
    row->addWidget(m_title, 1);
    m_down = arrowButton(Qt::DownArrow, header);
    // Down means older, which raises the index; up lowers it towards 0.
    connect(m_down, &QToolButton::clicked, this, &PromptWindow::showOlder);
    m_counter = new TsLabel(header);
    m_counter->setAlignment(Qt::AlignCenter);
    m_up = arrowButton(Qt::UpArrow, header);
    connect(m_up, &QToolButton::clicked, this, &PromptWindow::showNewer);
    row->addWidget(m_down);
    row->addWidget(m_counter);
    row->addWidget(m_up);
    return header;
}

QWidget *PromptWindow::buildBody()
{
    m_body = new QScrollArea(this);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that comes and goes would change the answer's width and lay it out again.
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Created without a parent; setWidget() below gives it to the scroll area, which then owns it.
    m_bodyContent = new QWidget;
    m_bodyContent->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(m_bodyContent);
    column->setContentsMargins(kBodyPadding, kBodyPadding, kBodyPadding, kBodyPadding);
    column->setSpacing(8);
    m_question = new TsLabel(m_bodyContent);
    m_question->setWordWrap(true);
    m_question->setTextInteractionFlags(Qt::TextSelectableByMouse);
    alignTextToStart(m_question);
    m_saveError = new QLabel(m_bodyContent);
    m_saveError->setWordWrap(true);
    // Plain text keeps any markup in the message from being interpreted.
    m_saveError->setTextFormat(Qt::PlainText);
    alignTextToStart(m_saveError);
    m_image = new LocalImageView(320, QString(), m_bodyContent);
    m_audio = new LocalAudioPlayer(72, QString(), m_bodyContent);
    m_answer = new AnswerView(m_bodyContent);
    m_tableRow = buildTableRow();
    // The background colour given here doubles as the mark of the current theme: applyLook()
    // compares it with the theme's secondaryBackground and restyles the button and its icon when
    // the two differ.
    m_copy = new TsButton(
        QString(), [this] { return copyShownExchange(QPointer<PromptWindow>(this)); },
        TsButtonOptions{.textStyle = TesselTheme::of(this).bodyMedium(),
                        .height = 32,
                        .padding = QMargins(12, 0, 12, 0),
                        .color = TesselTheme::of(this).secondaryBackground(),
                        .iconPadding = QMargins(0, 0, 6, 0),
                        .borderRadius = 8},
        m_bodyContent, copyIcon(TesselTheme::of(this).primaryText()));
    column->addWidget(m_question);
    column->addWidget(m_saveError);
    column->addWidget(m_image);
    column->addWidget(m_audio);
    column->addWidget(m_answer);
    column->addWidget(m_tableRow);
    column->addWidget(m_copy, 0, Qt::AlignRight);
    // Takes up the spare height, so that short contents stay at the top.
    column->addStretch(1);
    // Comes after the layout is filled, because QScrollArea expects the widget to have its layout
    // when it takes it over.
    m_body->setWidget(m_bodyContent);
    return m_body;
}

// Needs m_bodyContent as the parent, so buildBody() may call it only after creating that widget.
// The file name is filled in by refresh(), the caption by applyLook().
QWidget *PromptWindow::buildTableRow()
{
    auto *row = new QWidget(m_bodyContent);
    row->setFixedHeight(50);
    row->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    auto *icon = new TsLabel(row);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(24, 24));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    // Both texts are cut to the row: a longer one must not widen the body past the pane.
    m_tableName = new ElidedLabel(row);
    m_tableName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_tableCaption = new ElidedLabel(row);
    alignTextToStart(m_tableName);
    alignTextToStart(m_tableCaption);
    texts->addStretch();
    texts->addWidget(m_tableName);
    texts->addWidget(m_tableCaption);
    texts->addStretch();
    layout->addLayout(texts, 1);
    return row;
}

void PromptWindow::setInputs(const PaneInputs &inputs, int width)
{
    // Equal inputs at an equal width leave every widget untouched. Otherwise the index is kept,
    // and refresh() pulls it back if the new list is shorter.
    if (inputs == m_inputs && width == m_width)
        return;
    m_inputs = inputs;
    if (width != m_width) {
        m_width = width;
        setFixedWidth(width);
    }
    refresh();
}

void PromptWindow::showOlder()
{
    // size() is signed, so an empty list gives -1 here and the index stays at 0.
    if (m_model->exchangeIndex < m_inputs.exchanges.size() - 1) {
        ++m_model->exchangeIndex;
        refresh();
    }
}

void PromptWindow::showNewer()
{
    if (m_model->exchangeIndex > 0) {
        --m_model->exchangeIndex;
        refresh();
    }
}

QString PromptWindow::titleText() const
{
    return m_inputs.name.isEmpty() ? QStringLiteral("Thinking...") : m_inputs.name;
}

QString PromptWindow::counterText() const
{
    const qsizetype n = m_inputs.exchanges.size();
    // Counts from the oldest: with 5 exchanges, index 0 reads "5/5" and index 4 reads "1/5". An
    // empty list reads "0/0".
    return QStringLiteral("%1/%2").arg(n - m_model->exchangeIndex).arg(n);
}

QString PromptWindow::shownExchange() const
{
    return m_inputs.exchanges.value(m_model->exchangeIndex);
}

QColor PromptWindow::statusColor() const
{
    const TesselTheme &theme = TesselTheme::of(this);
    // Tested first, so a pane that is thinking shows the success colour even while its
    // responseType is "error".
    if (m_inputs.status == QLatin1String("thinking"))
        return theme.success();
    if (m_inputs.responseType == QLatin1String("error"))
        return theme.error();
    return TesselTheme::brandBlue();
}

// The index is bounded before anything else because the counter, the answer and the media all read
// it. Index 4 with a list of 2 becomes 1; for an empty list qMax() lifts the upper bound from -1
// to 0, so it does not fall below the lower one.
void PromptWindow::refresh()
{
    // A shorter list (another chat's exchanges under the same model) must not leave the
    // pane pointing past its end.
    m_model->exchangeIndex = qBound(0, m_model->exchangeIndex, qMax(int(m_inputs.exchanges.size()) - 1, 0));
    applyLook();
    m_title->setFullText(titleText());
    m_counter->setText(counterText());
    m_question->setText(m_inputs.question);
    m_question->setVisible(!m_inputs.question.isEmpty());
    // Only the newest answer can have failed to save.
    m_saveError->setVisible(!m_inputs.saveError.isEmpty() && m_model->exchangeIndex == 0);
    // value() returns an empty string past the end, so a type or media list shorter than the
    // exchanges leads to empty paths and not to an invalid access.
    refreshMedia(m_inputs.exchangeTypes.value(m_model->exchangeIndex),
                 m_inputs.exchangeMedia.value(m_model->exchangeIndex));
    m_tableRow->setVisible(!m_inputs.docPath.isEmpty());
    m_tableName->setFullText(m_inputs.docName);
}

// A pane whose answer did not change is not handed its inputs again: a switch of theme or
// language reaches it here.
void PromptWindow::applyLook()
{
    m_statusBar->setColor(statusColor());
    const TesselTheme &theme = TesselTheme::of(this);
    QPalette pane = palette();
    pane.setColor(QPalette::Window, theme.secondaryBackground());
    pane.setColor(QPalette::WindowText, theme.primaryText());
    pane.setColor(QPalette::ButtonText, theme.primaryText());
    setPalette(pane);
    // The body needs a palette of its own, since it is painted in primaryBackground while the pane
    // around it uses secondaryBackground.
    QPalette body = m_bodyContent->palette();
    body.setColor(QPalette::Window, theme.primaryBackground());
    body.setColor(QPalette::WindowText, theme.primaryText());
    body.setColor(QPalette::Text, theme.primaryText());
    m_bodyContent->setPalette(body);
    // The row lies inside the body but takes the pane's palette, which sets it off from the body's
    // background.
    m_tableRow->setPalette(pane);

    QFont title = theme.bodyMedium().font;
    title.setPixelSize(15);
    title.setWeight(QFont::ExtraBold);
    m_title->setFont(title);
    theme.bodyMedium().applyTo(m_counter);
    QPalette saveError = m_saveError->palette();
    saveError.setColor(QPalette::WindowText, theme.error());
    m_saveError->setPalette(saveError);
    QFont question = theme.bodyMedium().font;
    question.setWeight(QFont::Bold);
    m_question->setFont(question);
    QFont tableName = theme.bodyMedium().font;
    tableName.setWeight(QFont::DemiBold);
    m_tableName->setFont(tableName);
    QFont caption = theme.bodyMedium().font;
    caption.setPixelSize(12);
    m_tableCaption->setFont(caption);
    if (m_copy->options().color != theme.secondaryBackground()) { // the theme was switched
        TsButtonOptions copy = m_copy->options();
        copy.textStyle = theme.bodyMedium();
        copy.color = theme.secondaryBackground();
        m_copy->setOptions(copy);
        m_copy->setIcon(copyIcon(theme.primaryText()));
    }
    // The arrows carry no text, so the accessible name and the tooltip are all that puts them into
    // words.
    for (const auto &[arrow, key] : {std::pair(m_down, "3a5qnsn9"), std::pair(m_up, "x7gjy9l9")}) {
        arrow->setAccessibleName(textOf(this, key));
        arrow->setToolTip(arrow->accessibleName());
    }
    // saveError is used as a localization key, so looking it up here lets the message follow a
    // change of language. Whether it is visible is decided in refresh().
    m_saveError->setText(TsLocalizations::of(this).getText(m_inputs.saveError));
    m_copy->setText(textOf(this, "vebum96i"));
    m_copy->setAccessibleName(m_copy->text());
    m_tableCaption->setFullText(textOf(this, "78xqcstg"));
    // A change of language alone leaves text, width and darkness as they were, so this call then
    // returns without a new layout.
    refreshAnswer();
}

// Image and audio follow the shown exchange, and the one that does not match its type gets an
// empty path. The video depends on the pane's responseType and videoUrl instead, so it stays while
// the user steps through the exchanges.
void PromptWindow::refreshMedia(const QString &type, const QString &media)
{
    m_image->setPath(type == QLatin1String("image") ? media : QString());
    m_audio->setPath(type == QLatin1String("audio") ? media : QString());
    const bool video = m_inputs.responseType == QLatin1String("video") && !m_inputs.videoUrl.isEmpty();
    const QUrl videoUrl(m_inputs.videoUrl);
    // The player remembers its URL in the "address" property. It is removed only when the video is
    // gone or its URL changed, so an ordinary refresh keeps the same player.
    if (m_video && (!video || m_video->property("address").toUrl() != videoUrl)) {
        delete m_video;
        m_video = nullptr;
    }
    if (video && !m_video) {
        m_video = MediaLibrary::makeVideoPlayer(videoUrl, m_bodyContent);
        m_video->setProperty("address", videoUrl);
        auto *column = static_cast<QVBoxLayout *>(m_bodyContent->layout());
        // Inserting at the answer's position puts the video between the audio and the answer. The
        // cast relies on buildBody() having installed a QVBoxLayout.
        column->insertWidget(column->indexOf(m_answer), m_video);
    }
}

int PromptWindow::answerWidth() const
{
    // A widget that was never resized still reports Qt's default size, so the answer view's own
    // width counts only once it has been given one and the body is visible.
    if (m_answer->testAttribute(Qt::WA_Resized) && m_body->isVisible())
        return m_answer->layoutWidth();
    // Before the first layout of the pane: its width less the paddings and the scroll bar.
    const int scrollBar = m_body->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_body);
    // For a 325 px pane and a 16 px scroll bar this gives 325 - 24 - 24 - 16 = 261. The bar is
    // subtracted because it is always shown.
    return m_width - 2 * kPanePadding - 2 * kBodyPadding - scrollBar;
}

void PromptWindow::refreshAnswer()
{
    const QString text = shownExchange();
    const int width = answerWidth();
    const bool dark = TesselTheme::of(this).isDark();
    // Darkness is compared because the look's colours are handed over together with the text. The
    // stored width starts at -1, so the first call lays out even an empty text in a pane wider
    // than its paddings and scroll bar.
    if (text == m_laidOutText && width == m_laidOutWidth && dark == m_laidOutDark)
        return;
    const TesselTheme &theme = TesselTheme::of(this);
    const AnswerLook look{theme.bodyMedium().font, theme.primaryText(), theme.primary(), theme.alternate()};
    m_answer->showAnswer(text, look, width);
    m_laidOutText = text;
    m_laidOutWidth = width;
    m_laidOutDark = dark;
    ++m_answerLayouts;
}

void PromptWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever a hidden pane returns to view; the animations and the reset
    // of the index belong to the first one only.
    if (m_firstShown)
        return;
    m_firstShown = true;
    startAnimations();
    // Runs from the event loop once the show is over, when refreshAnswer() can measure the answer
    // view and need not estimate. Because this is the context object, the call is dropped if the
    // pane is deleted first.
    QTimer::singleShot(0, this, [this] {
        m_model->exchangeIndex = 0;
        refresh();
    });
}

void PromptWindow::startAnimations()
{
    // Leaves before the opacity effect is installed, so without animations the title is at full
    // strength from the start.
    if (!appTimings().animationsEnabled)
        return;
    m_statusBar->startPulse();

    auto *fade = new QGraphicsOpacityEffect(m_title);
    m_title->setGraphicsEffect(fade);
    m_titleFade = new QVariantAnimation(this);
    m_titleFade->setStartValue(0.35);
    m_titleFade->setEndValue(1.0);
    m_titleFade->setDuration(1110);
    m_titleFade->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_titleFade, &QVariantAnimation::valueChanged, fade,
            [fade](const QVariant &value) { fade->setOpacity(value.toDouble()); });
    // Removing the effect deletes it, and the title is then painted directly again. The update
    // above has the effect as its context, so that connection ends with it.
    connect(m_titleFade, &QVariantAnimation::finished, m_title,
            [title = m_title] { title->setGraphicsEffect(nullptr); });
    m_titleFade->start();
}
