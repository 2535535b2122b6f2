#pragma once

#include "custom_code/actions/action_result.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// The user's memory (on/off and the about-me text) and mask words in the open
// database. A failure is logged as "<action> failed: <error>" and reported with the
// text the screen shows; the app state then stays as it was.

// Reads the memory row into the app state's userMemoryEnabled and userMemoryText.
QCoro::Task<ActionResult> loadUserMemory();
// Stores both values (the text trimmed), then shows them in the app state.
QCoro::Task<ActionResult> saveUserMemory(bool enabled, QString aboutMe);
// Stores the switch only and leaves the app state alone.
QCoro::Task<ActionResult> setMemoryEnabled(bool enabled);

// The mask words in alphabetical order, ASCII letters compared without case.
QCoro::Task<ActionValue<QStringList>> loadMaskWords();
// A blank word, or one already stored in any ASCII case, changes nothing.
QCoro::Task<ActionResult> addMaskWord(QString word);
// Removes the stored word whatever the case of its ASCII letters.
QCoro::Task<ActionResult> removeMaskWord(QString word);
