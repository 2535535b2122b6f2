#pragma once

#include <QString>

#include <exception>

// How a failed call is told on the console: a callable's error by its code and, for an
// HTTP failure, its status; never text of a reply, a payload or a key.
QString describeCallFailure(const std::exception &error);

// Whether a functions error's message is fit to show the user: not blank, and not an
// "internal" error carrying the text of a reply.
bool isShowableMessage(const QString &code, const QString &message);
