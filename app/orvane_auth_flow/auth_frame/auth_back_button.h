#pragma once

#include "tessel/async_press.h"

class QWidget;

// The back arrow of the forgot-password and verify-e-mail pages: 40 pixels, rounded 12,
// filled and bordered in secondaryBackground, the arrow in primaryText.
QWidget *makeAuthBackButton(QWidget *context, AsyncPressHandler onPressed);
