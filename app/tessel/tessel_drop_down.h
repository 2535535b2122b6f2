#pragma once

#include "form_field_controller.h"
#include "tessel_theme.h"
#include "ts_icons.h"

#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class AnchoredPopup;
class QLineEdit;
class QListWidget;

// The settings of a TesselDropDown.
struct TesselDropDownOptions
{
    QString hintText;                      // shown while no valid option is selected
    std::optional<QString> searchHintText; // hint inside the search box
    QStringList options;                   // the choices, in display order
    std::function<void(const std::optional<QString> &)> onChanged;
    TsIcon icon{TsGlyph::ArrowDropDown, 24, {}}; // the arrow at the box's end (drawn 24 x 24)
    std::optional<int> width{};
    int height = 40;
    QColor fillColor;          // the box and the open menu
    TsTextStyle searchHintTextStyle;
    TsTextStyle searchTextStyle;
    TsTextStyle textStyle;     // hint, entries and the shown choice
    QMargins margin;           // inner spacing; its start and end also inset each entry
    bool isSearchable = false; // a search box at the top of the open menu
};

// The single-choice drop-down. The choice lives in the screen's controller: a pick is
// written into it, and onChanged follows every change of its value (also one the screen
// makes itself; never a re-pick of the same option). A value that is not among the
// options shows the hint. With isSearchable, the open menu narrows its entries to those
// whose label contains the search text in any case; closing clears the search and puts
// the focus back on the box.
class TesselDropDown : public QWidget
{
    Q_OBJECT
public:
    TesselDropDown(FormFieldController<QString> *controller, TesselDropDownOptions options,
                   QWidget *parent = nullptr);

    // The controller's value when it is one of the options, else none.
    std::optional<QString> currentValue() const;
    // The text the box shows: the current value, or the hint.
    QString shownText() const;

    void openMenu();
    bool isMenuOpen() const;
    // While the menu is open: its search box (when searchable) and the labels it lists.
    QLineEdit *searchField() const { return m_search; }
    QStringList visibleEntries() const;
    // Picks the entry with this label, as a click on it would.
    void chooseEntry(const QString &label);

    // Restyles the box and names its texts anew (a switch of theme or language); the
    // choice stays in the controller.
    void setOptions(TesselDropDownOptions options);
    const TesselDropDownOptions &options() const { return m_options; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void buildMenu();
    void applySearch(const QString &text);
    void menuClosed();

    FormFieldController<QString> *m_controller; // owned by the screen's model
    TesselDropDownOptions m_options;
    FormFieldController<QString>::Subscription m_listener;
    AnchoredPopup *m_menu = nullptr;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
};
