#pragma once

#include "fake_cloud_server.h"
#include "reply_faults.h"

#include <QString>

namespace fakecloud {

// The maker's update server: GET <prefix>/appcast-macos.xml gives an RSS 2.0 feed with
// one item per version (its <title>, its page in <link>, its number in <version>),
// newest first. Without a version set the feed has no items.
class UpdateFeedService : public FakeService
{
public:
    static QByteArray defaultPrefix() { return "/updates"; }

    ReplyScript handle(const HttpRequest &request, const QByteArray &subPath) override;

    // Test controls.
    void setNewestVersion(const QString &version, const QString &pageUrl)
    {
        m_version = version;
        m_pageUrl = pageUrl;
    }
    // Answers the feed with a 302 to `location` instead (empty: no redirect).
    void setRedirect(const QByteArray &location) { m_redirect = location; }
    void queueFault(const ReplyFault &fault, int times = 1) { m_faults.push(fault, times); }
    int feedReads() const { return m_reads; }

private:
    QString m_version;
    QString m_pageUrl;
    QByteArray m_redirect;
    FaultQueue m_faults;
    int m_reads = 0;
};

} // namespace fakecloud
