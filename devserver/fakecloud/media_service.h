#pragma once

#include "fakecloud/fake_cloud_server.h"

namespace fakecloud {

// Serves the demo clip at "/demo-clip.mp4" under its mount (the run command mounts it at
// "/media"): whole (200) or a byte range (206), as a media player asks for. A test can
// have the next replies cut midway: the headers promise the whole body, half of it
// goes out, then the connection is reset.
class MediaService : public FakeService
{
public:
    MediaService();

    ReplyScript handle(const HttpRequest &request, const QByteArray &subPath) override;

    static QByteArray defaultPrefix() { return QByteArrayLiteral("/media"); }
    static QByteArray clipPath() { return QByteArrayLiteral("/demo-clip.mp4"); }
    const QByteArray &clip() const { return m_clip; }
    void setCutReplies(bool cut) { m_cutReplies = cut; }

private:
    QByteArray m_clip;
    bool m_cutReplies = false;
};

} // namespace fakecloud
