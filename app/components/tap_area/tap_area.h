#pragma once

#include <QAbstractButton>

// Makes a drawn-only widget tappable: the content fills the area, and a click, Space or
// Enter emits clicked(). The area's accessible name follows the given text.
class TapArea : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TapArea(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
};
