#pragma once

#include <QString>

// Writes one line to the console. Actions use it for their "<action> failed: <error>"
// lines; nothing secret may ever be passed to it.
void consoleLog(const QString &line);
