#pragma once

#include <QScrollArea>

// A scroll area in a dialog that is as high as what it holds at the width it gets, so
// that the dialog around it is: it asks its layout for the whole height of its widget,
// again whenever that widget changes (a list that loaded, a text in a new font). A layout
// short of room takes from its largest part first, usually this one, which then scrolls
// up and down while the parts beside it stay in view. Only while it scrolls does it take
// the keyboard focus, to be scrolled with the keys.
// The height the widget needs at the width: its height for that width, or, when its
// height does not depend on its width, the height of its size hint.
int heightAtWidth(const QWidget *widget, int width);

class FittingScrollArea : public QScrollArea
{
public:
    // Holds the widget; however short of room the layout is, a line of the widget's text
    // stays in view.
    explicit FittingScrollArea(QWidget *widget, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void fitScrollBar(QSize size);
};
