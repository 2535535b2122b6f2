#pragma once

#include <QScrollArea>

// The scrolling part of a page, or the holder of the window's pages. It asks its layout
// for the whole least size of what it holds in the directions it holds it, so that the
// window keeps room for each part side by side and no control or text is cut at its
// edge; the other way it scrolls, with a view high enough for the tallest part (a card,
// a title over lines). A page's column holds the width and scrolls up and down; the
// window's holder holds both and scrolls only a window that a window manager or a screen
// made smaller than its least size anyway. A control of it that takes the focus (by Tab,
// from anywhere in the window) is brought into view, in either direction of the
// interface.
class PageScroller : public QScrollArea
{
public:
    // The least height of the view, unless what it holds is lower.
    static constexpr int leastViewHeight = 160;

    explicit PageScroller(QWidget *content, QWidget *parent = nullptr, Qt::Orientations holds = Qt::Horizontal);
    ~PageScroller() override;

    QSize minimumSizeHint() const override;

protected:
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent *event) override;

private:
    void bringFocusIntoView(QWidget *focused);

    Qt::Orientations m_holds;
    QMetaObject::Connection m_focusWatch;
};
