#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// The user's memory (on/off and the about-me text) and mask words in the open
// database. Apart from setMemoryEnabled, each action catches its own errors, writes
// "<action> failed: <error>" to the console and completes.

// Reads the memory row into the app state's userMemoryEnabled and userMemoryText.
QCoro::Task<void> loadUserMemory();
// Stores both values (the text trimmed), then shows them in the app state. Gives false
// when nothing was stored (the app state then stays as it was).
QCoro::Task<bool> saveUserMemory(bool enabled, QString aboutMe);
// Stores the switch only; its error reaches the caller.
QCoro::Task<void> setMemoryEnabled(bool enabled);

// The mask words in alphabetical order, ASCII letters compared without case.
QCoro::Task<QStringList> loadMaskWords();
// A blank word, or one already stored in any ASCII case, changes nothing.
QCoro::Task<void> addMaskWord(QString word);
// Removes the stored word whatever the case of its ASCII letters.
QCoro::Task<void> removeMaskWord(QString word);
