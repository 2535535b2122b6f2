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
    // Runs the store (a press while it runs does nothing); once it succeeded the sheet
    // closes with 1, otherwise its failure shows and the sheet stays open.
    QCoro::Task<void> saveOnceThenClose(std::function<QCoro::Task<ActionResult>()> store);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_saving = false;
};
