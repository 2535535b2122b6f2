/*
 * Keeps one process-wide notice sink, empty until it is set, and passes each notice that has a
 * context to it, or else leaves a log line.
 */
#include "notice_sink.h"

#include "log_categories.h"

#include <QObject>

namespace {

NoticeSink &installedSink()
{
    static NoticeSink sink;
    return sink;
}

} // namespace

void setNoticeSink(NoticeSink sink)
{
    installedSink() = std::move(sink);
}

void showNotice(QObject *context, const QString &text)
{
    if (!context)
        return;
    if (const NoticeSink &sink = installedSink())
        sink(context, text);
    else
        qCInfo(lcUi).noquote() << QStringLiteral("showNotice failed: nothing shows notices");
}
