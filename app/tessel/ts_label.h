#pragma once

#include <QLabel>
#include <QString>

// The app's label. It shows its text exactly as given: a title, a model name, a name or
// a message from outside never becomes markup, a loaded picture or a link. Only a label
// made with OwnMarkup reads markup, and it is handed nothing but markup we wrote, with
// every outside text in it escaped.
class TsLabel : public QLabel
{
public:
    enum Format { Plain, OwnMarkup };

    explicit TsLabel(QWidget *parent = nullptr, Format format = Plain);
    explicit TsLabel(const QString &text, QWidget *parent = nullptr, Format format = Plain);
};

// The tooltip that shows the text literally, whatever it holds (a tooltip reads a text
// that looks like markup as markup).
QString plainToolTip(const QString &text);
