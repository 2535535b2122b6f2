#pragma once

#include "async_press.h"
#include "tessel_theme.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMargins>
#include <QPen>
#include <optional>

class TsSpinner;

// The look of a TsButton; fixed for the button's life.
struct TsButtonOptions
{
    TsTextStyle textStyle;       // label font and colour (also the spinner's); size 0 hides the label
    double elevation = 0;        // drop shadow depth
    int height = 40;
    std::optional<int> width{};  // absent: as wide as the content
    QMargins padding;            // between the edge and the content
    QColor color;                // background in every state
    QMargins iconPadding;
    double borderRadius = 0;
    std::optional<QPen> borderSide{}; // absent: no border
    // Hides the label, as a text style of size 0 would (a QFont cannot be 0 in size).
    bool labelHidden = false;
};

// The standard raised text button. A press runs the asynchronous handler unless the
// previous run is still going; meanwhile a 23 x 23 spinner in the label colour stands in
// for the label and the button keeps its width. The label is drawn on one line at the
// style's size (at least 12), shrinking by whole sizes down to 12 to fit, then cut with
// an ellipsis. clicked() is emitted for every press, also an ignored one.
class TsButton : public QAbstractButton
{
    Q_OBJECT
public:
    TsButton(const QString &text, AsyncPressHandler onPressed, TsButtonOptions options,
             QWidget *parent = nullptr, QIcon icon = {});

    const TsButtonOptions &options() const { return m_options; }
    bool isLoading() const { return m_loading; }
    TsSpinner *spinner() const { return m_spinner; }

    // The label as drawn now: its pixel size and its (possibly elided) text.
    struct FittedLabel
    {
        int pixelSize;
        QString text;
    };
    FittedLabel fittedLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString shownText() const; // empty when the label is hidden
    QColor foreground() const;
    int labelBaseSize() const;
    int textWidth() const;
    void press();
    void setLoading(bool loading);

    AsyncPressHandler m_onPressed;
    TsButtonOptions m_options;
    bool m_loading = false;
    TsSpinner *m_spinner;
};
