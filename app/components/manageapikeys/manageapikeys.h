#pragma once

#include "components/manageapikeys/manageapikeys_model.h"
#include "tessel/ts_icons.h"

#include <QWidget>

// The sidebar item that stands apart from the plain ones: an icon before the label (at
// most two lines, cut with an ellipsis, in the secondary text colour), framed by a thin
// orange border. It handles no taps; the caller wraps it in a tap area.
class Manageapikeys : public QWidget
{
    Q_OBJECT
public:
    Manageapikeys(ManageapikeysModel *model, TsGlyph icon, QString text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The label broken into at most two lines for the width, the second cut when longer.
    QStringList labelLines(int width) const;

    TesselModelRef<ManageapikeysModel> m_model;
    TsGlyph m_icon;
    QString m_text;
};
