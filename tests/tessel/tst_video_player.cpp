/*
 * Runs TesselVideoPlayer and the audio player against real media: a clip served over HTTP from a
 * local server, and files made during the test. Before each test init() builds a new environment,
 * a cloud fixture and a media server on its own thread, and cleanup() takes them down in reverse
 * order. The tests with a video player wait with QTRY macros, which keep the event loop turning,
 * because loading and playback report their progress through it. The tests for a missing audio
 * output skip themselves on a machine that has one.
 */
#include "app_timings.h"
#include "fakecloud_fixture.h"
#include "log_capture.h"
#include "tessel/media/tessel_video_player.h"
#include "tessel/media_library.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_appearance.h"
#include "test_environment.h"

#include "await_outcome.h"
#include <QAudioDevice>
#include <QCoro/QCoroNetworkReply>
#include <QDataStream>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <cmath>

// The media service on a thread of its own: the FFmpeg backend of Qt 6.4 opens an address
// on the calling thread, so a server on the test's own thread could never answer it.
class MediaServerThread
{
public:
    MediaServerThread()
    {
        // m_context lives on the new thread, so a call queued to it runs there. The server is
        // therefore created on the thread whose event loop will serve it.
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
        // The server is deleted on the thread it was made on, and before quit(): once the event
        // loop has ended, run() would wait for ever.
        run([this] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs step on the server thread and returns when it is done, so the step may capture locals
    // by reference and its results can be read straight afterwards. Calling it from the server
    // thread itself would deadlock, since that thread would wait for its own event loop.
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
    // Kept besides being mounted on the server, so that setCutReplies() can still reach the
    // service.
    std::shared_ptr<fakecloud::MediaService> m_media;
    bool m_listening = false;
};

// One second of a 440 Hz tone as 16-bit mono PCM in a WAV file.
bool writeToneWav(const QString &path)
{
    // With 8000 samples a second and two bytes a sample, one second gives 16000 bytes of sound.
    constexpr quint32 rate = 8000;
    QByteArray samples;
    QDataStream pcm(&samples, QIODevice::WriteOnly);
    pcm.setByteOrder(QDataStream::LittleEndian);
    for (quint32 i = 0; i < rate; ++i)
        pcm << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // Raw writes are used for the tags because streaming a char pointer with << would put a length
    // in front of the text.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out the tag and the size field themselves: 36 header bytes that follow
    // plus 16000 of samples gives 16036.
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    // In order: format block length, PCM, one channel, sample rate, bytes per second (16000),
    // bytes per sample frame, bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), int(samples.size()));
    return out.status() == QDataStream::Ok;
}

class TestVideoPlayer : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, ahead of the first init(), so the backend is chosen before any test makes a
    // player.
    void initTestCase() { MediaLibrary::selectBackend(); }
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        TesselTheme::initialize();
        appTimings().animationsEnabled = false;
        m_cloud = std::make_unique<FakeCloudFixture>();
        // A failed check here keeps the test function from running, so no test starts without its
        // servers.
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
        // The reply goes in as a parameter, so the coroutine holds its own copy of the pointer and
        // does not depend on the lambda object.
        awaitTask([](QNetworkReply *r) -> QCoro::Task<void> { co_await qCoro(r).waitForFinished(); }(reply));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
        const QByteArray clip = m_cloud->media().clip();
        QVERIFY(clip.size() > 1000);
        // Both ends of a byte range are included, so 100-199 is 100 bytes starting at offset 100.
        // The size check above makes sure this is only a part of the clip.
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
        // Checked before the event loop has run, while the clip's own size cannot yet have
        // replaced the 16:9 placeholder.
        QCOMPARE(first->phase(), TesselVideoPlayer::Phase::Loading);
        QCOMPARE(first->aspectRatio(), 16.0 / 9.0);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(first->phase(), TesselVideoPlayer::Phase::Ready, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(second->phase(), TesselVideoPlayer::Phase::Ready, 15000);
        QCOMPARE(first->aspectRatio(), 4.0 / 3.0);
        // The cast is needed because QCOMPARE wants both sides to have the same type, and Infinite
        // is an enum value.
        QCOMPARE(first->player()->loops(), int(QMediaPlayer::Infinite));
        QVERIFY(!first->isPlaying()); // no automatic start
        QVERIFY(TesselVideoPlayer::_videoPlayers().contains(first->player()));

        first->play();
        QTRY_VERIFY_WITH_TIMEOUT(first->isPlaying(), 5000);
        // The 2 s clip starts again at its end.
        qint64 furthest = 0;
        bool wrapped = false;
        // A restart shows as a large step back. With furthest at 1900, a position of 40 counts, as
        // 540 is less than 1900; a jitter back to 1850 does not, as 2350 is more.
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
        // An error would also stop the first player, so this tells a pause from a failure.
        QVERIFY(first->phase() != TesselVideoPlayer::Phase::Error);
    }

    // The controls tell their meaning in the language in force, and follow a switch.
    void controlsTellTheirMeaningInTheLanguageInForce()
    {
        TsAppearance appearance;
        appearance.setLocale(QStringLiteral("en"));
        QWidget window;
        window.resize(640, 480);
        auto *player = new TesselVideoPlayer(m_media->clipUrl(), &window);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(player->phase(), TesselVideoPlayer::Phase::Ready, 15000);
        // Gives one "name|tooltip" entry for each named control that is not hidden within the
        // player. Joining the two lets one check cover both texts.
        const auto names = [player] {
            QStringList names;
            for (const QWidget *control : player->findChildren<QWidget *>())
                if (control->isVisibleTo(player) && !control->accessibleName().isEmpty())
                    names.append(control->accessibleName() + QLatin1Char('|') + control->toolTip());
            return names;
        };
        const QStringList english = names();
        QVERIFY(english.contains(QStringLiteral("Play|Play")));
        QCOMPARE(english.size(), 5); // play, mute, position, speed, full screen
        appearance.setLocale(QStringLiteral("ar"));
        // The whole entry must hold at least one Arabic letter and no Latin one, so a tooltip left
        // as "Play" fails even beside a translated name.
        const QRegularExpression arabicLetter(QStringLiteral("\\A[^A-Za-z]*[\\x{0621}-\\x{064A}][^A-Za-z]*\\z"));
        for (const QString &name : names())
            QVERIFY2(arabicLetter.match(name).hasMatch(), qPrintable(name));
        appearance.setLocale(QStringLiteral("en"));
        // Switching back must restore the same texts in the same order.
        QCOMPARE(names(), english);
    }

    void unknownAddressStaysLoading()
    {
        LogCapture log;
        QWidget window;
        QUrl missing = m_media->clipUrl();
        // Host and port stay those of the running server; only the path is unknown to it.
        missing.setPath("/media/no-such-clip.mp4");
        auto *player = new TesselVideoPlayer(missing, &window);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!log.lines().filter("Video set-up failed").isEmpty(), 15000);
        // A failed set-up does not move the phase to Error, and the player stays out of the list
        // that a ready one is in.
        QCOMPARE(player->phase(), TesselVideoPlayer::Phase::Loading);
        QVERIFY(!TesselVideoPlayer::_videoPlayers().contains(player->player()));
    }

    void aCutReplyIsLoggedOnce()
    {
        LogCapture log;
        // Set before the player exists, so its very first request already gets a cut reply.
        m_media->setCutReplies(true);
        QWidget window;
        auto *player = new TesselVideoPlayer(m_media->clipUrl(), &window);
        window.show();
        // Counts both kinds of failure line together, so one of each would already be too many.
        auto videoLines = [&] {
            return log.lines().filter("Video set-up failed").size() + log.lines().filter("Error playing video").size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(videoLines() >= 1 || player->phase() == TesselVideoPlayer::Phase::Ready, 15000);
        if (player->phase() == TesselVideoPlayer::Phase::Ready) {
            // The backend may play what came and report nothing; when it does report the
            // cut, however often, one line is written.
            player->play();
            // Three seconds is longer than the 2 s clip, which leaves time for repeated reports to
            // arrive.
            QTest::qWait(3000);
        }
        // If the player never became ready, the wait above ended on at least one line, so here the
        // count must be exactly one.
        QVERIFY(videoLines() <= 1);
    }

    // The media backend ends the process when it plays sound with no output device
    // present: there, opening and playing fail and nothing plays.
    void audioWithoutAnOutputDeviceIsAFailedPlay()
    {
        if (!QMediaDevices::audioOutputs().isEmpty())
            QSKIP("this machine has an audio output");
        const QString wav = m_env->rootPath() + QStringLiteral("/tone.wav");
        // Confirms that the file was written, so that the refusals below are not due to a missing
        // file.
        QVERIFY(writeToneWav(wav));
        // The first call fetches the factory, the second makes the player.
        const std::unique_ptr<AudioPlayer> player = MediaLibrary::audioPlayerFactory()();
        QVERIFY(!player->open(wav));
        QVERIFY(!player->play());
    }

    // A clip with a sound track plays its picture without sound when there is no output.
    void clipWithSoundPlaysWithoutAnOutputDevice()
    {
        if (!QMediaDevices::audioOutputs().isEmpty())
            QSKIP("this machine has an audio output");
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QSKIP("ffmpeg is not installed");
        const QString clip = m_env->rootPath() + QStringLiteral("/sound.mp4");
        QProcess make;
        // Makes two seconds of test picture at 160x120 with a 440 Hz tone as its AAC sound track.
        // The -y option keeps ffmpeg from stopping to ask about overwriting.
        make.start(ffmpeg, {"-hide_banner", "-loglevel", "error",     "-y",
                            "-f",           "lavfi",     "-i",        "testsrc=duration=2:size=160x120:rate=25",
                            "-f",           "lavfi",     "-i",        "sine=frequency=440:duration=2",
                            "-c:v",         "libx264",   "-pix_fmt",  "yuv420p",
                            "-c:a",         "aac",       "-shortest", clip});
        // The exit code is read only once the process has finished; a failed start or a timeout
        // already gives false.
        QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);

        QWidget window;
        auto *player = new TesselVideoPlayer(QUrl::fromLocalFile(clip), &window);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(player->phase(), TesselVideoPlayer::Phase::Ready, 15000);
        qint64 furthest = 0;
        connect(player->player(), &QMediaPlayer::positionChanged, this,
                [&](qint64 ms) { furthest = std::max(furthest, ms); });
        player->play();
        // Reaching 1000 ms, half of the clip, shows that playback really advances. Keeping the
        // maximum means a restart from zero cannot undo it.
        QTRY_VERIFY_WITH_TIMEOUT(furthest >= 1000, 10000);
        QVERIFY(player->phase() != TesselVideoPlayer::Phase::Error);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeCloudFixture> m_cloud;
    std::unique_ptr<MediaServerThread> m_media;
};

QTEST_MAIN(TestVideoPlayer)
#include "tst_video_player.moc"
