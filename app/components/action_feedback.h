#pragma once

#include "custom_code/actions/action_result.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

// How a screen shows what became of a store or core action.

// The failure's text as the screen shows it: an own text in the language in force at the
// context, any other as it came; empty on success.
QString failureText(const QWidget *context, const ActionResult &result);

// A failure's text in the notice bar over the context's window; success shows nothing.
void reportFailure(QWidget *context, const ActionResult &result);

// The Save of a dialog or bottom sheet: the sheet hands what the user typed to the save
// its caller gave it. Only a save that succeeded closes the overlay that shows
// `content` (with 1) and gives true; a failure shows its text in the notice bar and the
// content stays open with what was typed, so the user can save again.
QCoro::Task<bool> saveThenClose(QPointer<QWidget> content, std::function<QCoro::Task<ActionResult>()> save);
