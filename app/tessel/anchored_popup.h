#pragma once

#include <QFrame>

// A pop-up panel (Qt::Popup) that opens against an anchor widget: below it, its start
// edge on the anchor's start edge (the right edge in right-to-left layouts), moved up
// above the anchor or sideways as needed to stay on the anchor's screen. A click
// outside or Esc closes it; closed() follows every close.
class AnchoredPopup : public QFrame
{
    Q_OBJECT
public:
    explicit AnchoredPopup(QWidget *anchor);

    // Places the popup against the anchor (at least as wide as `minimumWidth`) and shows it.
    void openAt(QWidget *anchor, int minimumWidth = 0);

signals:
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;
};
