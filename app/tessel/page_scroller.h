#pragma once

#include <QScrollArea>

// The scrolling part of a page: it scrolls up and down through what it holds, which
// takes its whole width. It asks its layout for the least width of what it holds (and of
// its own bar), so that the window keeps room for each part of the page side by side and
// no control or text is cut at its edge, and for a view high enough for the tallest of
// them (a card, a title over lines). Only a window that cannot take that width (a screen
// narrower still) makes it scroll sideways too. A control of it that takes the focus (by
// Tab, from anywhere in the window) is brought into view, in either direction of the
// interface.
class PageScroller : public QScrollArea
{
public:
    // The least height of the view, unless what it holds is lower.
    static constexpr int leastViewHeight = 160;

    explicit PageScroller(QWidget *content, QWidget *parent = nullptr);
    ~PageScroller() override;

    QSize minimumSizeHint() const override;

protected:
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent *event) override;

private:
    QMetaObject::Connection m_focusWatch;
};
