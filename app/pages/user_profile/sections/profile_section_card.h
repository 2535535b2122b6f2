#pragma once

#include "tessel/ts_button.h"
#include "tessel/ts_look.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class TesselTheme;

// The framed card that holds one section of the profile screen: the secondary
// background with a thin border and round corners. Its content is laid out in
// column(); each card keeps its texts, colours and styles in applyLook().
class ProfileSectionCard : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit ProfileSectionCard(QWidget *parent = nullptr);

protected:
    QVBoxLayout *column() const { return m_column; }

    // The bold title of a card, 25 high, in the given colour.
    static void styleTitle(QLabel *title, const TesselTheme &theme, const QColor &color);
    // The semi-bold explanation under a title, in the theme's info colour.
    static void styleExplanation(QLabel *text, const TesselTheme &theme);
    // A TsButton of the cards: the primary fill and white text, round corners.
    static TsButtonOptions buttonOptions(const TesselTheme &theme, int height, std::optional<int> width = {});

    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
};

// The switch at the end of a card's title row.
QCheckBox *makeCardSwitch(QWidget *parent);
