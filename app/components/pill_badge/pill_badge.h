#pragma once

#include "tessel/ts_icons.h"

#include <QWidget>

#include <functional>
#include <optional>

class TesselTheme;
struct TsTextStyle;

// A filled chip with corners of radius 8 and a white label on one line, with an icon
// before it when it has one; both centred, the label cut to the room it gets. It handles
// no taps: the caller wraps it in a tap area. The account tiles of the profile are made
// from it.
class PillBadge : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QSize size;
        std::function<QColor(const TesselTheme &)> fill;
        std::function<TsTextStyle(const TesselTheme &)> textStyle;
        std::optional<TsGlyph> icon;
    };

    PillBadge(Look look, QString text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override { return m_look.size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    QString m_text;
};
