#pragma once

#include "tessel_icon_button.h"
#include "ts_look.h"

#include <functional>

// The eye at the end of a secret field: an open eye while the text shows, a struck-out
// one while it is hidden, named "Show <what>" or "Hide <what>". It stays out of the
// keyboard's way from field to field. A tap runs onToggle, after which the owner calls
// setTextShown with its model's flag. It is drawn in the theme's secondary text colour.
class TsEyeToggle : public TesselIconButton, public TsLook
{
    Q_OBJECT
public:
    TsEyeToggle(const QString &what, int iconSize, int buttonSize, std::function<void()> onToggle,
                QWidget *parent = nullptr);

    void setTextShown(bool shown);
    bool textShown() const { return m_textShown; }

private:
    void applyLook() override;

    QString m_what;
    bool m_textShown = false;
};
