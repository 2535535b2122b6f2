#pragma once

#include "tessel/tessel_model.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_icons.h"
#include "tessel/ts_look.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;

// The model of a generated text field. The input itself is the text controller:
// the component makes it when the model has none, and the model keeps it (and
// its text) across showings until the model is disposed. Qt keeps keyboard
// focus on the input, so no separate focus object is needed.
class TextFieldModelBase : public TesselModel {
public:
    QPointer<QLineEdit> textController;

    void dispose() override;
};

// How one generated text field looks and what it starts with.
struct GeneratedTextFieldParams {
    QString label; // shown above the box when showLabel
    QString caption; // shown below the box when showCaption
    TsIcon leadingIcon; // before the input, inside the box (none: no icon)
    QString placeholder; // hint while the input is empty
    QString initialValue; // the text of a newly made input
    QString variant; // "filled" (or empty), "ghost", anything else outlined
    bool showLabel = false;
    bool showCaption = false;
    double labelLineHeight = 1.4;
    double inputLineHeight = 1.4;
    double captionLineHeight = 1.4;
    std::optional<int> maxLength {}; // with a "count/limit" counter under the box
};

// The shared design of the four generated text fields: an optional label line,
// a box 40 high (fill and border by variant, content inset by 8) holding an
// optional icon and a one-line input, an optional caption line, parts 6 apart.
class GeneratedTextField : public QWidget, public TsLook
{
    Q_OBJECT
public:
    // The box's look by variant, in the theme of the moment.
    struct BoxLook {
        QColor fill;
        QColor border;
        int borderWidth;
    };
    static BoxLook boxLook(const TesselTheme &theme, const QString &variant);

    QLineEdit *input() const { return m_input; }
    QString labelText() const;
    QString counterText() const;
    BoxLook currentBoxLook() const;
    TextFieldModelBase *model() const { return m_model.get(); }

    // The texts around the box, for a parent that reads them again in another language.
    void setTexts(const QString &label, const QString &caption, const QString &placeholder);
    // The icon before the input, for a parent that colours it by the theme.
    void setLeadingIcon(const TsIcon &icon);

protected:
    GeneratedTextField(TextFieldModelBase *provided, GeneratedTextFieldParams params, QWidget *parent);
    ~GeneratedTextField() override;

private:
    class Box;
    void applyLook() override;
    void updateCounter();

    GeneratedTextFieldParams m_params;
    TesselModelRef<TextFieldModelBase> m_model;
    QLineEdit *m_input;
    QLabel *m_label = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_icon = nullptr;
    Box *m_box;
};
