/*
 * Writes through qInfo(); noquote() keeps quotation marks and escapes out.
 */
#include "console_log.h"

#include <QDebug>

void consoleLog(const QString &line)
{
    qInfo().noquote() << line;
}
