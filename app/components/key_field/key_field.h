#pragma once

#include "tessel/ts_look.h"

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>

class TsEyeToggle;

// A one-line field for a secret key: the given input, obscured until its eye is tapped,
// with the eye at its end. The eye's tap runs onToggle, after which the owner calls
// setObscured with its model's flag.
class KeyField : public QWidget, public TsLook
{
    Q_OBJECT
public:
    KeyField(QLineEdit *input, std::function<void()> onToggle, QWidget *parent = nullptr);

    QLineEdit *input() const { return m_input; }
    TsEyeToggle *eye() const { return m_eye; }
    void setObscured(bool obscured);
    // The frame drawn while the input has focus and while it has not (transparent: none).
    void setBorderColors(const QColor &unfocused, const QColor &focused);
    void applyLook() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> m_input; // the model's, which may delete it first
    TsEyeToggle *m_eye;
    QColor m_unfocusedBorder;
    QColor m_focusedBorder;
};
