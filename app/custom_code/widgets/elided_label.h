#pragma once

#include "tessel/ts_label.h"

#include <QString>

// One line of plain text that takes the width it is given: the whole text where it fits,
// else cut with an ellipsis. The cut follows every change of the label's own width or
// font, also one that a layout makes long after the text was set (a row that turns
// visible is laid out only then). The whole text stays the accessible name.
class ElidedLabel : public TsLabel
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showFitted();

    QString m_fullText;
};
