#pragma once

#include "custom_code/actions/action_result.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

// The ground of a bottom sheet: the theme's secondary background with round top
// corners. A tap on the sheet never reaches the overlay behind it (which would close
// the sheet), and a tap outside its fields takes the keyboard focus away.
class BottomSheetPanel : public QWidget
{
    Q_OBJECT
public:
    explicit BottomSheetPanel(QWidget *parent = nullptr);

    // Closes the overlay that shows the sheet with the result.
    void close(int result);

protected:
    // Runs the store; once it succeeded the sheet closes with 1, and later presses do
    // nothing, otherwise its failure shows and the sheet stays open. The sheet's Save
    // runs it as a guarded press, which starts nothing while a run is still going.
    QCoro::Task<void> saveOnceThenClose(std::function<QCoro::Task<ActionResult>()> store);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_closed = false;
};
