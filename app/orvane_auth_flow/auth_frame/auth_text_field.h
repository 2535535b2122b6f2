#pragma once

#include "tessel/ts_look.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class TsEyeToggle;

// A text field of the sign-in pages: a filled box with a 2-pixel rounded border that
// turns green while focused, its label inside above the text and, for a password, a
// show/hide eye at the end. The input itself is the page model's text controller.
class AuthTextField : public QWidget, public TsLook
{
    Q_OBJECT
public:
    // `password`: hides the text until setTextVisible(true) and shows the eye, whose
    // press calls onToggleVisibility (the page flips its model's flag and refreshes).
    AuthTextField(const QString &label, QLineEdit *input, bool password, std::function<void()> onToggleVisibility,
                  QWidget *parent = nullptr);

    QLineEdit *input() const { return m_input; }
    TsEyeToggle *visibilityToggle() const { return m_toggle; }
    void setTextVisible(bool visible);
    // The label above the text, also the input's accessible name.
    void setLabel(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLook() override;

    QLabel *m_label;
    QLineEdit *m_input;
    TsEyeToggle *m_toggle = nullptr;
};
