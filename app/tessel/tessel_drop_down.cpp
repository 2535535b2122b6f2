/*
 * The drop-down paints its own closed box and opens a popup list, while the choice itself stays in
 * the form-field controller. A click or key press leads to openMenu, which builds the panel on
 * first use, marks the current value and moves the focus inside. A pick goes through chooseEntry
 * into the controller, whose listener repaints the box and calls onChanged. When the panel reports
 * that it closed, menuClosed resets the search and takes the focus back. The panel and its parts
 * are null until the first opening.
 */
#include "tessel_drop_down.h"

#include "anchored_popup.h"
#include "field_direction.h"
#include "ts_focus.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
constexpr int boxRadius = 8;
constexpr int menuRadius = 4;
constexpr int entryHeight = 48;
constexpr int searchAreaHeight = 50;
constexpr int arrowSide = 24;
// Longer lists scroll: six entries of 48 make the list at most 288 high.
constexpr int visibleEntriesAtMost = 6;

// Entries 48 high, their label inset at start and end by the drop-down's margin.
class EntryDelegate : public QStyledItemDelegate
{
public:
    // Keeps a reference to the drop-down's own options, so what setOptions assigns shows at the
    // next paint; the options must outlive the delegate's use.
    EntryDelegate(const TesselDropDownOptions &options, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_options(options)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), entryHeight};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view paints its entries with one shared painter, so the font and pen set here must
        // not leak into the next entry.
        painter->save();
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            painter->fillRect(option.rect, QColor(128, 128, 128, 40));
        const bool mirrored = option.direction == Qt::RightToLeft;
        const QMargins &m = m_options.margin;
        // The left margin counts as the start. With left 12 and right 4, a right-to-left entry
        // loses 4 at its left edge and 12 at its right.
        const QRect text = option.rect.adjusted(mirrored ? m.right() : m.left(), 0,
                                                -(mirrored ? m.left() : m.right()), 0);
        painter->setFont(m_options.textStyle.font);
        painter->setPen(m_options.textStyle.color);
        const QString label = index.data(Qt::DisplayRole).toString();
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                          QFontMetrics(m_options.textStyle.font).elidedText(label, Qt::ElideRight, text.width()));
        painter->restore();
    }

private:
    const TesselDropDownOptions &m_options;
};

class MenuPanel : public AnchoredPopup
{
public:
    MenuPanel(QWidget *anchor, QColor fill)
        : AnchoredPopup(anchor)
        , m_fill(std::move(fill))
    {
        // Without this the corners outside the rounded shape would show the window's background.
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Leaves room for the shadow: in a panel 200 high the shape ends at 198 and its shadow,
        // one lower, at 199.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -2), menuRadius, menuRadius);
        painter.fillPath(shape.translated(0, 1), QColor(0, 0, 0, 40)); // elevation 2
        painter.fillPath(shape, m_fill);
    }

private:
    QColor m_fill;
};
} // namespace

TesselDropDown::TesselDropDown(FormFieldController<QString> *controller, TesselDropDownOptions options,
                               QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_options(std::move(options))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_options.hintText);
    setFixedHeight(m_options.height);
    if (m_options.width)
        setFixedWidth(*m_options.width);
    // onChanged is looked up at each change, so a handler replaced through setOptions needs no new
    // subscription.
    m_listener = m_controller->addListener([this] {
        update();
        if (m_options.onChanged)
            m_options.onChanged(m_controller->value());
    });
}

void TesselDropDown::setOptions(TesselDropDownOptions options)
{
    m_options = std::move(options);
    setAccessibleName(m_options.hintText);
    setFixedHeight(m_options.height);
    if (m_options.width)
        setFixedWidth(*m_options.width);
    // New texts, font or margins can change the width that sizeHint gives.
    updateGeometry();
    update();
}

std::optional<QString> TesselDropDown::currentValue() const
{
    const std::optional<QString> &value = m_controller->value();
    // The match is case-sensitive. A value that is not listed stays in the controller and shows
    // again once the options contain it.
    if (value && m_options.options.contains(*value))
        return value;
    return std::nullopt;
}

QString TesselDropDown::shownText() const
{
    return currentValue().value_or(m_options.hintText);
}

QSize TesselDropDown::sizeHint() const
{
    const QFontMetrics metrics(m_options.textStyle.font);
    int widest = metrics.horizontalAdvance(m_options.hintText);
    for (const QString &option : m_options.options)
        widest = std::max(widest, metrics.horizontalAdvance(option));
    // Measured over the hint and every option, so a pick does not change the width. With margins
    // of 12 and a widest text of 100 it is 12 + 100 + 24 + 12 = 148.
    const int width = m_options.width.value_or(m_options.margin.left() + widest + arrowSide + m_options.margin.right());
    return {width, m_options.height};
}

void TesselDropDown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), boxRadius, boxRadius);
    painter.fillPath(box, m_options.fillColor);
    if (showsFocusFrame(this) && !isMenuOpen())
        painter.fillPath(box, QColor(128, 128, 128, 30));

    const bool mirrored = isRightToLeft();
    const QMargins &m = m_options.margin;
    const QRect inner = rect().adjusted(mirrored ? m.right() : m.left(), m.top(), -(mirrored ? m.left() : m.right()),
                                        -m.bottom());
    // QRect::right() is the last column inside, hence the + 1: an inner box from 12 to 187 puts
    // the arrow at 164 to 187.
    const QRect arrow(mirrored ? inner.left() : inner.right() - arrowSide + 1, inner.center().y() - arrowSide / 2 + 1,
                      arrowSide, arrowSide);
    const QColor arrowColor = m_options.icon.color.isValid() ? m_options.icon.color : m_options.textStyle.color;
    paintGlyph(painter, arrow, m_options.icon.glyph, arrowColor, mirrored);

    // The arrow's strip is taken off the end side, so long text is elided before it reaches the
    // arrow.
    const QRect text = mirrored ? inner.adjusted(arrowSide, 0, 0, 0) : inner.adjusted(0, 0, -arrowSide, 0);
    painter.setFont(m_options.textStyle.font);
    painter.setPen(m_options.textStyle.color);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(shownText(), Qt::ElideRight, text.width()));
}

void TesselDropDown::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        openMenu();
}

void TesselDropDown::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        openMenu();
        return;
    default:
        // The base class ignores the key, which passes it on to the parent.
        QWidget::keyPressEvent(event);
    }
}

void TesselDropDown::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void TesselDropDown::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

bool TesselDropDown::isMenuOpen() const
{
    return m_menu && m_menu->isVisible();
}

void TesselDropDown::buildMenu()
{
    // m_search stays null when the options are not searchable; openMenu and menuClosed test for
    // that.
    m_menu = new MenuPanel(this, m_options.fillColor);
    auto *column = new QVBoxLayout(m_menu);
    column->setContentsMargins(0, menuRadius, 0, menuRadius);
    column->setSpacing(0);
    if (m_options.isSearchable) {
        auto *area = new QWidget(m_menu);
        area->setFixedHeight(searchAreaHeight);
        auto *areaLayout = new QVBoxLayout(area);
        areaLayout->setContentsMargins(8, 8, 8, 4);
        m_search = new QLineEdit(area);
        m_search->setObjectName(QStringLiteral("dropDownSearch"));
        emptyFieldFollowsInterface(m_search);
        m_search->setPlaceholderText(m_options.searchHintText.value_or(QString()));
        m_search->setAccessibleName(m_options.searchHintText.value_or(m_options.hintText));
        m_search->setFont(m_options.searchTextStyle.font);
        m_search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 0 10px; "
                                               "color: %2; background: transparent; }")
                                    .arg(m_options.searchHintTextStyle.color.name(QColor::HexArgb),
                                         m_options.searchTextStyle.color.name(QColor::HexArgb)));
        QPalette hintPalette = m_search->palette();
        hintPalette.setColor(QPalette::PlaceholderText, m_options.searchHintTextStyle.color);
        m_search->setPalette(hintPalette);
        areaLayout->addWidget(m_search);
        column->addWidget(area);
        // textChanged also fires when code changes the text, which lets clear() in menuClosed
        // bring back all entries.
        connect(m_search, &QLineEdit::textChanged, this, &TesselDropDown::applySearch);
    }
    m_list = new QListWidget(m_menu);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    // A view does not own its delegate, so the list is made its parent.
    m_list->setItemDelegate(new EntryDelegate(m_options, m_list));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->addItems(m_options.options);
    // No options still give one row: 0 gives 48, 3 give 144 and 10 give 288. The height stays the
    // same while a search hides entries.
    m_list->setFixedHeight(entryHeight * std::clamp<int>(int(m_options.options.size()), 1, visibleEntriesAtMost));
    column->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { chooseEntry(item->text()); });
    // Activation adds the Enter key. On platforms that activate with a single click both signals
    // arrive, and the second writes the same value again.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { chooseEntry(item->text()); });
    connect(m_menu, &AnchoredPopup::closed, this, &TesselDropDown::menuClosed);
}

void TesselDropDown::openMenu()
{
    if (isMenuOpen())
        return;
    if (!m_menu)
        buildMenu();
    // Marked before the panel opens, so the arrow keys start from the current choice; of duplicate
    // labels the first is taken.
    if (const std::optional<QString> value = currentValue()) {
        const auto found = m_list->findItems(*value, Qt::MatchExactly);
        if (!found.isEmpty())
            m_list->setCurrentItem(found.first());
    }
    m_menu->openAt(this, width());
    if (m_search)
        m_search->setFocus(Qt::PopupFocusReason);
    else
        m_list->setFocus(Qt::PopupFocusReason);
}

QStringList TesselDropDown::visibleEntries() const
{
    QStringList labels;
    if (!m_list)
        return labels;
    // Goes by what the search hides; entries scrolled out of view still count.
    for (int row = 0; row < m_list->count(); ++row) {
        if (!m_list->item(row)->isHidden())
            labels.append(m_list->item(row)->text());
    }
    return labels;
}

void TesselDropDown::applySearch(const QString &text)
{
    // An empty search text is contained in every label, so it shows them all; "AN" keeps "Banana"
    // and hides "Cherry".
    const QString needle = text.toLower();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        item->setHidden(!item->text().toLower().contains(needle));
    }
}

void TesselDropDown::chooseEntry(const QString &label)
{
    // Hidden first, so the panel is gone before the controller's listeners run.
    if (m_menu)
        m_menu->hide();
    m_controller->setValue(label);
}

void TesselDropDown::menuClosed()
{
    if (m_search)
        m_search->clear();
    setFocus(Qt::PopupFocusReason);
    update();
}
