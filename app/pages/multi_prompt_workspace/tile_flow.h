#pragma once

#include <QList>
#include <QWidget>

// Lays its tiles out in centred lines, 12 pixels apart and 10 between lines. It is at
// least 70 pixels high and grows to show every line, so no tile is ever clipped.
class TileFlow : public QWidget
{
    Q_OBJECT
public:
    explicit TileFlow(QWidget *parent = nullptr);

    void addTile(QWidget *tile);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the tiles for the width (when `apply`) and gives the height they need.
    int arrange(int width, bool apply) const;

    QList<QWidget *> m_tiles;
};
