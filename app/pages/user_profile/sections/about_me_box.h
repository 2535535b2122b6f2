#pragma once

#include "tessel/ts_plain_text_field.h"

// The about-me box of the memory card: 4 lines tall when short, growing with its text
// up to 8 lines and scrolling beyond. It holds plain text, each paragraph in its own
// text's direction, and at most kMaxLength characters (UTF-16 units, a line break
// counting one): typing past the limit is refused, and a paste, drop or input-method
// commit is cut to the room that is left, never inside a surrogate pair.
class AboutMeBox : public TsPlainTextField
{
    Q_OBJECT
public:
    static constexpr int kMaxLength = 4000;
    static constexpr int kMinLines = 4;
    static constexpr int kMaxLines = 8;

    explicit AboutMeBox(QWidget *parent = nullptr);

    int length() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // How many characters may still go in at the cursor (a selection is replaced).
    int room() const;
    QString fitted(const QString &text) const;
    void fitHeight();
};
