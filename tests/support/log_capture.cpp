/*
 * Collects log lines through Qt's process-wide message handler. The first capture installs
 * dispatch() and keeps the handler it replaced; the last one to go puts that handler back, so
 * captures may end in any order. Each message goes to the captures whose category matches and then
 * to the kept handler.
 */
#include "log_capture.h"

#include <QList>

namespace {

QList<LogCapture *> &activeCaptures()
{
    static QList<LogCapture *> captures;
    return captures;
}

QtMessageHandler g_original = nullptr; // the handler before the first capture

} // namespace

LogCapture::LogCapture()
{
    if (activeCaptures().isEmpty())
        g_original = qInstallMessageHandler(&LogCapture::dispatch);
    activeCaptures().append(this);
}

// The delegated constructor registers the capture; the category set afterwards narrows what it
// keeps.
LogCapture::LogCapture(const QLoggingCategory &category)
    : LogCapture()
{
    m_category = QByteArray(category.categoryName());
}

LogCapture::~LogCapture()
{
    activeCaptures().removeOne(this);
    if (activeCaptures().isEmpty()) {
        qInstallMessageHandler(g_original);
        g_original = nullptr;
    }
}

qsizetype LogCapture::count(const QRegularExpression &pattern) const
{
    qsizetype matches = 0;
    for (const QString &line : m_lines) {
        if (pattern.match(line).hasMatch())
            ++matches;
    }
    return matches;
}

void LogCapture::dispatch(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    for (LogCapture *capture : std::as_const(activeCaptures())) {
        // Categories are compared by their text, and a message without a category name reaches
        // only captures that take every category.
        if (!capture->m_category || (context.category && *capture->m_category == context.category))
            capture->m_lines.append(message);
    }
    if (g_original)
        g_original(type, context, message);
}
