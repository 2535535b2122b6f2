#pragma once

#include "async_press.h"
#include "ts_icons.h"

#include <QAbstractButton>
#include <optional>

// The square icon button (40 x 40): one icon on a filled, optionally bordered square.
// A press runs the asynchronous handler unless the previous run is still going; the
// icon stays while it runs (no spinner). setConfiguration() takes a parent's new
// settings and shows a changed icon or colour at once.
class TesselIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Configuration
    {
        TsIcon icon;
        double borderRadius = 8;
        QColor fillColor = Qt::transparent;
        std::optional<QColor> borderColor{};
        std::optional<double> borderWidth{};
        int buttonSize = 40;
    };

    // `accessibleName` is the text a tooltip would give (the icon's meaning).
    TesselIconButton(Configuration configuration, AsyncPressHandler onPressed, const QString &accessibleName,
                     QWidget *parent = nullptr);

    void setConfiguration(Configuration configuration);
    const Configuration &configuration() const { return m_configuration; }
    bool isLoading() const { return m_loading; }
    // The icon as drawn: the configuration's glyph and size, and its colour.
    TsIcon effectiveIcon() const { return m_effectiveIcon; }

    QSize sizeHint() const override { return {m_configuration.buttonSize, m_configuration.buttonSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _updateIcon();
    void press();

    Configuration m_configuration;
    AsyncPressHandler m_onPressed;
    TsIcon m_effectiveIcon;
    bool m_loading = false;
};
