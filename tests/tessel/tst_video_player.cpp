#include "app_timings.h"
#include "fakecloud_fixture.h"
#include "log_capture.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_video_player.h"
#include "test_environment.h"

#include <QCoro/QCoroNetworkReply>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QThread>
#include "await_outcome.h"

// The media service on a thread of its own: the FFmpeg backend of Qt 6.4 opens an address
// on the calling thread, so a server on the test's own thread could never answer it.
class MediaServerThread
{
public:
    MediaServerThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        run([this] {
            m_server = new fakecloud::FakeCloudServer;
            m_media = std::make_shared<fakecloud::MediaService>();
            m_server->mount(fakecloud::MediaService::defaultPrefix(), m_media);
            m_listening = m_server->listen();
        });
    }
    ~MediaServerThread()
    {
        run([this] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
    }
    void run(const std::function<void()> &step)
    {
        QMetaObject::invokeMethod(&m_context, step, Qt::BlockingQueuedConnection);
    }
    bool isListening() const { return m_listening; }
    QUrl clipUrl() const
    {
        return QUrl(m_server->origin() + QString::fromLatin1(fakecloud::MediaService::defaultPrefix()
                                                             + fakecloud::MediaService::clipPath()));
    }
    void setCutReplies(bool cut)
    {
        run([this, cut] { m_media->setCutReplies(cut); });
    }

private:
    QThread m_thread;
    QObject m_context;
    fakecloud::FakeCloudServer *m_server = nullptr;
    std::shared_ptr<fakecloud::MediaService> m_media;
    bool m_listening = false;
};

class TestVideoPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TesselVideoPlayer::selectMediaBackend(); }
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        TesselTheme::initialize();
        appTimings().animationsEnabled = false;
        m_cloud = std::make_unique<FakeCloudFixture>();
        QVERIFY(m_cloud->isListening());
        m_media = std::make_unique<MediaServerThread>();
        QVERIFY(m_media->isListening());
    }
    void cleanup()
    {
        m_media.reset();
        m_cloud.reset();
        m_env.reset();
    }

    void servesByteRanges()
    {
        QNetworkAccessManager network;
        QNetworkRequest request(m_cloud->demoClipUrl());
        request.setRawHeader("Range", "bytes=100-199");
        QNetworkReply *reply = network.get(request);
        awaitTask([](QNetworkReply *r) -> QCoro::Task<void> { co_await qCoro(r).waitForFinished(); }(reply));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
        const QByteArray clip = m_cloud->media().clip();
        QVERIFY(clip.size() > 1000);
        QCOMPARE(reply->readAll(), clip.mid(100, 100));
        QCOMPARE(reply->rawHeader("Content-Range"), "bytes 100-199/" + QByteArray::number(clip.size()));
        reply->deleteLater();
    }

    // The clip loads (spinner first, at 16:9; then the clip's own 4:3), loops, and a
    // second player's start pauses the first.
    void playsTheDevServersClip()
    {
        QWidget window;
        window.resize(640, 480);
        auto *first = new TesselVideoPlayer(m_media->clipUrl(), &window);
        auto *second = new TesselVideoPlayer(m_media->clipUrl(), &window);
        QCOMPARE(first->phase(), TesselVideoPlayer::Phase::Loading);
        QCOMPARE(first->aspectRatio(), 16.0 / 9.0);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(first->phase(), TesselVideoPlayer::Phase::Ready, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(second->phase(), TesselVideoPlayer::Phase::Ready, 15000);
        QCOMPARE(first->aspectRatio(), 4.0 / 3.0);
        QCOMPARE(first->player()->loops(), int(QMediaPlayer::Infinite));
        QVERIFY(!first->isPlaying()); // no automatic start
        QVERIFY(TesselVideoPlayer::_videoPlayers().contains(first->player()));

        first->play();
        QTRY_VERIFY_WITH_TIMEOUT(first->isPlaying(), 5000);
        // The 2 s clip starts again at its end.
        qint64 furthest = 0;
        bool wrapped = false;
        connect(first->player(), &QMediaPlayer::positionChanged, this, [&](qint64 ms) {
            if (ms + 500 < furthest)
                wrapped = true;
            furthest = std::max(furthest, ms);
        });
        QTRY_VERIFY_WITH_TIMEOUT(wrapped, 10000);
        QVERIFY(first->isPlaying());

        second->play();
        QTRY_VERIFY_WITH_TIMEOUT(second->isPlaying(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!first->isPlaying(), 5000);
        QVERIFY(first->phase() != TesselVideoPlayer::Phase::Error);
    }

    void unknownAddressStaysLoading()
    {
        LogCapture log;
        QWidget window;
        QUrl missing = m_media->clipUrl();
        missing.setPath("/media/no-such-clip.mp4");
        auto *player = new TesselVideoPlayer(missing, &window);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!log.lines().filter("Video set-up failed").isEmpty(), 15000);
        QCOMPARE(player->phase(), TesselVideoPlayer::Phase::Loading);
        QVERIFY(!TesselVideoPlayer::_videoPlayers().contains(player->player()));
    }

    void aCutReplyIsLoggedOnce()
    {
        LogCapture log;
        m_media->setCutReplies(true);
        QWidget window;
        auto *player = new TesselVideoPlayer(m_media->clipUrl(), &window);
        window.show();
        auto videoLines = [&] {
            return log.lines().filter("Video set-up failed").size() + log.lines().filter("Error playing video").size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(videoLines() >= 1 || player->phase() == TesselVideoPlayer::Phase::Ready, 15000);
        if (player->phase() == TesselVideoPlayer::Phase::Ready) {
            // The backend may play what came and report nothing; when it does report the
            // cut, however often, one line is written.
            player->play();
            QTest::qWait(3000);
        }
        QVERIFY(videoLines() <= 1);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeCloudFixture> m_cloud;
    std::unique_ptr<MediaServerThread> m_media;
};

QTEST_MAIN(TestVideoPlayer)
#include "tst_video_player.moc"
