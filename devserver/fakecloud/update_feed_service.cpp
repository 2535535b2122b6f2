/*
 * Answers one path with a small RSS feed built from the version and page set beforehand, or with a
 * redirect in its place.
 */
#include "update_feed_service.h"

namespace fakecloud {

ReplyScript UpdateFeedService::handle(const HttpRequest &request, const QByteArray &subPath)
{
    if (subPath != "/appcast-macos.xml")
        return ReplyScript::full(404, "text/plain", "Not Found");
    if (request.method != "GET")
        return ReplyScript::full(405, "text/plain", "Method Not Allowed");
    // Redirected and faulted reads count too; a wrong path or method does not.
    ++m_reads;
    // This returns before a fault is taken, so queued faults wait for the next real feed.
    if (!m_redirect.isEmpty()) {
        ReplyScript script;
        return script.head(302, {{"Location", m_redirect}, {"Content-Length", "0"}});
    }
    QString items;
    // Both values are escaped because they land inside XML elements.
    if (!m_version.isEmpty())
        items = QStringLiteral("<item><title>Orvane %1</title><link>%2</link><version>%1</version></item>")
                    .arg(m_version.toHtmlEscaped(), m_pageUrl.toHtmlEscaped());
    const QString feed = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>"
                                        "<title>Orvane</title>%1</channel></rss>\n")
                             .arg(items);
    return applyFault(m_faults.take(), ReplyScript::full(200, "application/rss+xml; charset=utf-8", feed.toUtf8()));
}

} // namespace fakecloud
