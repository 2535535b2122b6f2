#pragma once

#include "tessel_icon_button.h"
#include "ts_look.h"

#include <functional>

// The eye at the end of a secret field: an open eye while the text shows, a struck-out
// one while it is hidden, named "Show password" or "Hide password" ("Show key", "Hide
// key") in the language in force. It stays out of the keyboard's way from field to
// field. A tap runs onToggle, after which the owner calls setTextShown with its model's
// flag. It is drawn in the theme's secondary text colour.
class TsEyeToggle : public TesselIconButton, public TsLook
{
    Q_OBJECT
public:
    // What the field holds, which the eye's name tells.
    enum class Secret { Password, Key };

    TsEyeToggle(Secret secret, int iconSize, int buttonSize, std::function<void()> onToggle, QWidget *parent = nullptr);

    void setTextShown(bool shown);
    bool textShown() const { return m_textShown; }

private:
    void applyLook() override;
    void showName();

    Secret m_secret;
    bool m_textShown = false;
};
