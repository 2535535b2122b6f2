#pragma once

#include "ts_look.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QScrollArea;

// A non-blocking modal layer over a window: a dimmed scrim that covers the window and
// holds one content widget, either centred (a dialog) or along the bottom edge at the
// window's full width (a bottom sheet), as high as its lines need at the width it gets,
// as far as the window allows (see fitOverlay); a content that cannot be as small as the
// window scrolls. Nothing runs a nested event loop: callers await the result. A tap on
// the scrim or Esc finishes with the overlay's dismiss result.
// The layer keeps the keyboard while it is the top one over its window: the focus moves
// into it (to the content's focus proxy when it names one, else to its first control,
// else to the layer itself), Tab and Shift+Tab go round its controls, no key reaches
// what it covers, and when it ends the focus goes back where it was.
class ModalOverlay : public QWidget, public TsLook
{
    Q_OBJECT
public:
    enum class Placement { Centre, BottomSheet };

    // Shows the content over the context's window; the overlay takes the content.
    static ModalOverlay *open(QWidget *context, QWidget *content, Placement placement, int dismissResult);
    // The overlay that holds the widget (or one of its ancestors), if any.
    static ModalOverlay *of(QWidget *widget);

    ~ModalOverlay() override;

    // Ends the overlay with the result: it disappears and finished(result) follows once.
    void done(int result);
    QWidget *content() const { return m_content; }
    int dismissResult() const { return m_dismissResult; }

signals:
    void finished(int result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ModalOverlay(QWidget *window, QWidget *content, Placement placement, int dismissResult);
    void applyLook() override;
    void placeContent();
    // The controls that take the focus by Tab, in their order.
    QList<QWidget *> controls() const;
    // Gives the control the focus and scrolls it into view.
    void focusControl(QWidget *control, Qt::FocusReason reason);
    void focusFirstControl(Qt::FocusReason reason);
    bool isTopmost() const;
    // Brings the focus back into the layer when it went to what the layer covers.
    void keepFocusInside(QWidget *before, QWidget *focused);

    QWidget *m_content;
    QScrollArea *m_frame;
    Placement m_placement;
    int m_dismissResult;
    bool m_done = false;
    QPointer<QWidget> m_focusBefore;
    QPointer<QWidget> m_lastFocused;
    QMetaObject::Connection m_focusWatch;
};

// Shows the content as a centred dialog and gives the result it ends with.
QCoro::Task<int> showDialog(QWidget *context, QWidget *content, int dismissResult);
// Shows the content as a bottom sheet and gives the result it ends with.
QCoro::Task<int> showBottomSheet(QWidget *context, QWidget *content, int dismissResult);

// A centred message with a title, a text and one button per entry of `buttons` (in
// reading order); gives the index of the button chosen, or `dismissIndex` when the user
// taps outside or presses Esc.
QCoro::Task<int> showMessageDialog(QWidget *context, QString title, QString text, QStringList buttons,
                                   int dismissIndex);
// A yes/no question: true only for the yes button; outside taps and Esc give false.
QCoro::Task<bool> showConfirmDialog(QWidget *context, QString title, QString text, QString yesText, QString noText);
