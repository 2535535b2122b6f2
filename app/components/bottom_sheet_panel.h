#pragma once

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
    // Runs the store once (later calls do nothing), then closes the sheet with 1.
    QCoro::Task<void> saveOnceThenClose(std::function<QCoro::Task<void>()> store);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_saving = false;
};
