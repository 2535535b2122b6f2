/*
 * Implements a text field that grows with its content and the bar around it, with its attach and
 * send buttons and a strip of attachment tiles. The field follows its document's layout: a change
 * of size there recomputes its fixed height from the count of visual lines. The bar keeps no logic
 * for sending or attaching; clicks leave as signals, and the owner passes the resulting file list
 * back through setAttachments. m_shown holds the list on display and decides whether tiles are
 * rebuilt, which applyLook relies on to force a redraw.
 */
#include "pages/multi_prompt_workspace/prompt_bar.h"

#include "custom_code/functions/attachment_kinds.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTile = 80;

QToolButton *roundButton(const QString &glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(glyph);
    button->setCursor(Qt::PointingHandCursor);
    // The style sheets in applyLook use a radius of 20, half this size, which makes the button a
    // circle.
    button->setFixedSize(40, 40);
    QFont font = button->font();
    font.setPixelSize(20);
    font.setBold(true);
    button->setFont(font);
    return button;
}

} // namespace

PromptField::PromptField(QWidget *parent) : TsPlainTextField(parent)
{
    setObjectName(QStringLiteral("promptField"));
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout reports a new size when lines are added or removed and also when the text wraps
    // differently, so a change of width adjusts the height too.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        setFixedHeight(sizeHint().height());
        // Up to five lines the field grows; beyond, it scrolls.
        setVerticalScrollBarPolicy(visualLineCount() > 5 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    });
    // Sets the height of the empty field, before the document has reported any change.
    setFixedHeight(sizeHint().height());
}

// Adds to the text lines the space around them: the document margin above and below, the widget's
// own margins and 2 pixels more. With a line spacing of 17, a document margin of 4 and no widget
// margins, one line gives 17 + 8 + 2 = 27 and five give 85 + 8 + 2 = 95.
int PromptField::heightForLines(int lines) const
{
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + margins.top()
        + margins.bottom() + 2;
}

void PromptField::setHint(const QString &hint)
{
    m_hint = hint;
    setAccessibleDescription(hint);
    // The text area is painted on the viewport, so that is the widget to repaint; updating the
    // field itself would not redraw the hint.
    viewport()->update();
}

void PromptField::paintEvent(QPaintEvent *event)
{
    TsPlainTextField::paintEvent(event);
    // Checks the document and not the hint's own state, so the hint returns as soon as the last
    // character is deleted.
    if (m_hint.isEmpty() || !document()->isEmpty())
        return;
    // In a scroll area, paintEvent is delivered for the viewport, so the painter has to be opened
    // on it and not on this widget.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int margin = int(document()->documentMargin());
    const QRect box = viewport()->rect().adjusted(margin, margin, -margin, 0);
    // visualAlignment turns the leading edge into a fixed left or right for the field's direction,
    // so a right-to-left field shows its hint at the right.
    painter.drawText(
        box, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignTop | Qt::AlignLeading)) | Qt::TextWordWrap,
        m_hint);
}

QSize PromptField::sizeHint() const
{
    // Visual lines, so a long wrapped line grows the field too.
    return {TsPlainTextField::sizeHint().width(), heightForLines(std::clamp(visualLineCount(), 1, 5))};
}

PromptBar::PromptBar(QWidget *parent)
    : QWidget(parent)
    , m_strip(new QScrollArea(this))
    , m_attach(roundButton(QStringLiteral("+"), this))
    , m_field(new PromptField(this))
    , m_send(roundButton(QStringLiteral("↑"), this))
{
    setObjectName(QStringLiteral("promptBar"));
    m_attach->setObjectName(QStringLiteral("attachButton"));
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_strip->setObjectName(QStringLiteral("attachmentStrip"));
    auto *tiles = new QWidget;
    m_tiles = new QHBoxLayout(tiles);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(8);
    // The stretch keeps the tiles together at the leading edge. It must stay the last item,
    // because setAttachments counts on it when it clears and fills the row.
    m_tiles->addStretch();
    m_strip->setWidget(tiles);
    m_strip->setWidgetResizable(true);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setFixedHeight(kTile + 14);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden here because setAttachments would not do it: m_shown starts empty, so a first call
    // with an empty list returns before it reaches setVisible.
    m_strip->hide();

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // Bottom alignment keeps both buttons level with the last line while the field grows upwards.
    row->addWidget(m_attach, 0, Qt::AlignBottom);
    row->addWidget(m_field, 1, Qt::AlignBottom);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 12);
    layout->setSpacing(6);
    layout->addWidget(m_strip);
    layout->addLayout(row);

    connect(m_attach, &QToolButton::clicked, this, &PromptBar::attachRequested);
    connect(m_send, &QToolButton::clicked, this, &PromptBar::sendRequested);
    applyLook();
}

void PromptBar::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    m_field->setHint(texts.getText(QStringLiteral("ck3sla98")));
    const std::pair<QToolButton *, QString> named[] = {{m_attach, texts.getText(QStringLiteral("52x3b0jn"))},
                                                       {m_send, texts.getText(QStringLiteral("ggoey26s"))}};
    for (const auto &[button, name] : named) {
        button->setAccessibleName(name);
        button->setToolTip(name);
    }
    theme.bodyMedium().applyTo(m_field);
    // The palette is read after the text style is applied and only three roles are changed, so
    // whatever else the style set is kept. PlaceholderText is the role PromptField paints its hint
    // with.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, theme.secondaryBackground());
    palette.setColor(QPalette::Text, theme.primaryText());
    palette.setColor(QPalette::PlaceholderText, theme.secondaryText());
    m_field->setPalette(palette);
    for (QToolButton *button : {m_attach, m_send}) {
        button->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 20px; }")
                .arg(theme.secondaryBackground().name(), theme.primaryText().name()));
    }
    // Replaces the sheet the loop has just given the send button, so it has to come after the
    // loop.
    m_send->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 20px; }")
            .arg(theme.primary().name(), theme.onPrimary().name()));
    // Tiles carry theme colours: draw them again.
    const QList<TsUploadedFile> shown = m_shown;
    m_shown.clear();
    setAttachments(shown);
}

void PromptBar::setAttachments(const QList<TsUploadedFile> &files)
{
    if (files == m_shown)
        return;
    m_shown = files;
    // Takes items from the front until only the trailing stretch is left. Deleting a layout item
    // does not delete its widget, so the tile is deleted separately.
    while (m_tiles->count() > 1) {
        QLayoutItem *item = m_tiles->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Inserting at index i keeps the order of the files and pushes the stretch along: with three
    // files the tiles take 0 to 2 and the stretch ends at 3.
    for (qsizetype i = 0; i < files.size(); ++i)
        m_tiles->insertWidget(int(i), tileFor(files.at(i)));
    m_strip->setVisible(!files.isEmpty());
}

QWidget *PromptBar::tileFor(const TsUploadedFile &file)
{
    const TesselTheme &theme = TesselTheme::of(this);
    auto *tile = new TsLabel;
    tile->setObjectName(QStringLiteral("attachmentTile"));
    tile->setFixedSize(kTile, kTile);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("QLabel#attachmentTile { background: %1; border-radius: 10px; color: %2; }")
                            .arg(theme.secondaryBackground().name(), theme.primaryText().name()));
    const QString kind = getFileType(file);
    tile->setProperty("fileType", kind);
    if (kind == QLatin1String("image")) {
        QPixmap picture;
        picture.loadFromData(file.data());
        // Scales the picture to cover the tile, and the centred label crops the overhang: a 200 by
        // 100 picture becomes 160 by 80 and loses 40 pixels on either side. Bytes that can't be
        // decoded give a null pixmap, so the tile shows only its ground.
        tile->setPixmap(picture.scaled(tile->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else if (kind == QLatin1String("audio")) {
        tile->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(32, 32));
    } else if (kind == QLatin1String("video")) {
        tile->setPixmap(style()->standardIcon(QStyle::SP_MediaPlay).pixmap(32, 32));
    } else {
        auto *column = new QVBoxLayout(tile);
        column->setContentsMargins(4, 14, 4, 8);
        auto *icon = new TsLabel;
        icon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(28, 28));
        icon->setAlignment(Qt::AlignCenter);
        auto *label = new TsLabel;
        theme.bodySmall().applyTo(label);
        const QString text = TsLocalizations::of(this).getText(QStringLiteral("n7ee9wsr"));
        // The width is the tile less the column's 4 pixel margins on both sides, 72 pixels,
        // measured after the label has its font.
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, kTile - 8));
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        column->addWidget(label);
    }
    // Prefers the original file name, then the stored name, and falls back to an empty tooltip
    // when neither is set.
    tile->setToolTip(plainToolTip(file.originalFilename.value_or(file.name.value_or(QString()))));

    auto *remove = new QToolButton(tile);
    remove->setObjectName(QStringLiteral("removeAttachment"));
    remove->setText(QStringLiteral("✕"));
    remove->setAccessibleName(TsLocalizations::of(this).getText(QStringLiteral("2nbikkft")));
    remove->setFixedSize(20, 20);
    remove->setCursor(Qt::PointingHandCursor);
    const QColor ground = TesselTheme::overPicture();
    // The four channels are written out because the overlay colour may be translucent, and name()
    // would lose its alpha.
    remove->setStyleSheet(QStringLiteral("QToolButton { background: rgba(%1, %2, %3, %4); color: white; "
                                         "border: none; border-radius: 10px; }")
                              .arg(ground.red())
                              .arg(ground.green())
                              .arg(ground.blue())
                              .arg(ground.alpha()));
    // Sits 2 pixels from the trailing top corner: at x = 58 the 20 pixel button ends at 78 of 80,
    // and in right to left it starts at 2. The tile has no layout entry for it, so the place is
    // set by hand.
    remove->move(isRightToLeft() ? 2 : kTile - 22, 2);
    // The file is captured by value, so the signal carries the right one whatever happens to the
    // list meanwhile.
    connect(remove, &QToolButton::clicked, this, [this, file] { emit removeRequested(file); });
    return tile;
}
