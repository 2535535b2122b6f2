/*
 * Checks how returned audio and images are turned from base64 text or raw bytes into files, and
 * when nothing is saved. Data functions feed rows to the test of the same name; the save functions
 * are awaited, and both the returned path and the bytes on disk are compared. init() builds a new
 * TestEnvironment and derives the chat folder from it before each test and each data row, so a row
 * does not lean on files from the row before. Refused input shows up as std::nullopt.
 */
#include "await_outcome.h"
#include "custom_code/actions/prompt_engine/returned_media.h"
#include "test_environment.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace PromptEngine;


namespace {

// Gives a marker text when the file can't be opened, so a missing file can't pass for an empty one
// in a comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// 44-byte header of 48000 sample bytes: one second at 24000 Hz, mono, 16 bits.
const QByteArray kOneSecondHeader = hex("52494646 a4bb0000 57415645 666d7420 10000000 0100 0100"
                                        "c05d0000 80bb0000 0200 1000 64617461 80bb0000");

} // namespace

class TestReturnedMedia : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_chat;

private slots:
    void init()
    {
        // The environment must exist before the documents location is asked for; the check below
        // stops the test if the folder would lie outside the environment's root.
        m_env = std::make_unique<TestEnvironment>();
        m_chat = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/ORVANE Media/7");
        QVERIFY(m_chat.startsWith(m_env->rootPath()));
    }
    void cleanup() { m_env.reset(); }

    void pcmIsWrappedInAWavHeader()
    {
        QByteArray samples(48000, '\0');
        // 7 is odd, so the pattern runs through all 256 byte values before it repeats; lost,
        // shifted or swapped samples would break the comparison below.
        for (int k = 0; k < samples.size(); ++k)
            samples[k] = char(k * 7);
        const QByteArray wav = _wrapPcm16AsWav(samples);
        QCOMPARE(wav.size(), 48044);
        QCOMPARE(wav.left(44), kOneSecondHeader);
        QCOMPARE(wav.mid(44), samples);
        // Empty input still yields a full header: what follows offset 40 is exactly the four-byte
        // data size, here zero, with no samples after it.
        QCOMPARE(_wrapPcm16AsWav({}).mid(40), hex("00000000"));
    }

    void audioKindIsSniffed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        // The length is given because the literal holds zero bytes; without it the array would end
        // after five bytes.
        QTest::newRow("riff") << QByteArray("RIFF\x24\0\0\0WAVE", 12) << "wav";
        QTest::newRow("riff too short") << QByteArray("RIF") << "pcm";
        QTest::newRow("id3 tag") << QByteArray("ID3\x04") << "mp3";
        QTest::newRow("id3 too short") << QByteArray("ID") << "pcm";
        // In the second byte fb the bits are 111 11 01 1: end of the sync, MPEG-1, layer III, no
        // CRC. The pcm rows further down each spoil one field of this header, such as fd, which
        // makes the layer bits 10, or 9c, which makes the sample rate bits 11.
        QTest::newRow("mpeg-1 layer III") << hex("fffb9064") << "mp3";
        QTest::newRow("mpeg-2 layer III with crc") << hex("fff2a440") << "mp3";
        QTest::newRow("mpeg-2.5 layer III") << hex("ffe38000") << "mp3";
        QTest::newRow("pcm of -1 samples") << hex("ffffffff") << "pcm";
        QTest::newRow("pcm ff ff with header-like bytes") << hex("ffff1000") << "pcm";
        QTest::newRow("layer II") << hex("fffd9064") << "pcm";
        QTest::newRow("reserved version") << hex("ffeb9064") << "pcm";
        QTest::newRow("bad bit rate") << hex("fffbf064") << "pcm";
        QTest::newRow("free bit rate") << hex("fffb0064") << "pcm";
        QTest::newRow("reserved sample rate") << hex("fffb9c64") << "pcm";
        QTest::newRow("reserved emphasis") << hex("fffb9066") << "pcm";
        QTest::newRow("sync only") << hex("fffb") << "pcm";
        QTest::newRow("silence") << hex("00000000") << "pcm";
    }
    void audioKindIsSniffed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QCOMPARE(_audioKind(bytes), kind);
    }

    void returnedAudioIsSaved_data()
    {
        QTest::addColumn<QString>("base64");
        QTest::addColumn<QString>("file"); // empty: nothing saved
        QTest::addColumn<QByteArray>("content");
        // Starts with two ff bytes, as an MPEG sync would, yet must be wrapped as WAV.
        const QByteArray pcm = hex("ffff10000100");
        const QByteArray mp3 = QByteArray("ID3") + hex("fbff");
        QTest::newRow("pcm starting ff ff") << QString(pcm.toBase64()) << "gen_5_a_b_c.wav" << _wrapPcm16AsWav(pcm);
        QTest::newRow("mp3 data url") << QString("data:audio/mpeg;base64," + mp3.toBase64()) << "gen_5_a_b_c.mp3" << mp3;
        // The same five bytes as mp3: standard base64 is "SUQz+/8=", here with - and _ for + and /
        // and the padding left off.
        QTest::newRow("url-safe, no padding, spaces around") << " SUQz-_8 " << "gen_5_a_b_c.mp3" << mp3;
        QTest::newRow("riff kept") << QString(QByteArray("RIFFxxxx").toBase64()) << "gen_5_a_b_c.wav"
                                   << QByteArray("RIFFxxxx");
        // One bad character refuses the whole payload; no partly decoded file is written.
        QTest::newRow("character outside the alphabet") << "SUQz*_8" << "" << QByteArray();
        QTest::newRow("space inside") << "SUQz -_8" << "" << QByteArray();
        QTest::newRow("padding in the middle") << "SQ==SUQz" << "" << QByteArray();
        QTest::newRow("non-ascii letter") << QStringLiteral("SUQzé_8=") << "" << QByteArray();
        QTest::newRow("empty") << "" << "" << QByteArray();
        QTest::newRow("empty data url") << "data:audio/wav;base64," << "" << QByteArray();
    }
    void returnedAudioIsSaved()
    {
        QFETCH(QString, base64);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        const auto path = awaitTask(_saveReturnedAudio(base64, 7, 5, QStringLiteral("a/b/c")));
        if (file.isEmpty()) {
            QCOMPARE(path, std::nullopt);
            // Refused audio must not leave even the chat folder behind.
            QVERIFY(!QFileInfo::exists(m_chat));
            return;
        }
        // Chat 7 picks the folder, 5 and the model id form the name: "a/b/c" becomes gen_5_a_b_c.
        QCOMPARE(path, std::optional<QString>(m_chat + QStringLiteral("/orvane_audio/") + file));
        QCOMPARE(readAll(*path), content);
    }

    void aLaterSaveReplacesTheFile()
    {
        const QString model = QStringLiteral("google/lyria");
        const auto first = awaitTask(_saveReturnedAudioBytes(hex("0102"), 7, 5, model));
        const auto second = awaitTask(_saveReturnedAudioBytes(hex("0304"), 7, 5, model));
        QVERIFY(first.has_value());
        // Same chat, number and model give the same path, so the second save overwrites the first.
        QCOMPARE(second, first);
        QCOMPARE(readAll(*second), _wrapPcm16AsWav(hex("0304")));
        QCOMPARE(awaitTask(_saveReturnedAudioBytes({}, 7, 5, model)), std::nullopt);
    }

    void returnedImageIsSaved_data()
    {
        QTest::addColumn<QString>("dataUrl");
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("file"); // empty: nothing saved
        // Not a real image: the bytes are stored as they come, without being checked against the
        // declared type.
        const QString payload = QString(QByteArray("\x89PNG-or-JPEG-bytes\xff").toBase64());
        // The extension stays .png whatever type the data URL declares.
        for (const char *type : {"png", "jpeg", "webp", "gif"})
            QTest::newRow(type) << QStringLiteral("data:image/%1;base64,").arg(type) + payload
                                << "openai/gpt-image-1" << "gen_5_openai_gpt-image-1.png";
        // Each slash becomes an underscore while the dots stay, so the id remains a single file
        // name inside the image folder.
        QTest::newRow("model id trying to climb") << "data:image/png;base64," + payload << "../../evil"
                                                  << "gen_5_.._.._evil.png";
        QTest::newRow("no comma") << "data:image/png;base64" + payload << "m" << "";
        QTest::newRow("bad base64") << "data:image/png;base64,iVBO!!RK" << "m" << "";
        // Stricter than audio, where - and _ are accepted.
        QTest::newRow("url-safe letters are not standard") << "data:image/png;base64,-_8=" << "m" << "";
        QTest::newRow("no image bytes") << "data:image/png;base64," << "m" << "";
    }
    void returnedImageIsSaved()
    {
        QFETCH(QString, dataUrl);
        QFETCH(QString, modelId);
        QFETCH(QString, file);
        const auto path = awaitTask(_saveReturnedImage(dataUrl, 7, 5, modelId));
        if (file.isEmpty()) {
            QCOMPARE(path, std::nullopt);
            return;
        }
        QCOMPARE(path, std::optional<QString>(m_chat + QStringLiteral("/orvane_images/") + file));
        QCOMPARE(readAll(*path), QByteArray("\x89PNG-or-JPEG-bytes\xff"));
    }

    void aBlockedFolderSavesNothing()
    {
        // The parent must exist for the blocker to open. A plain file then holds the name the
        // image folder needs, and since "AAAA" is valid base64 for three bytes, the folder is what
        // makes the save fail.
        QDir().mkpath(m_chat);
        QFile blocker(m_chat + QStringLiteral("/orvane_images"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(awaitTask(_saveReturnedImage(QStringLiteral("data:image/png;base64,AAAA"), 7, 5, "m")), std::nullopt);
    }
};

// The .moc include below is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestReturnedMedia)
#include "tst_returned_media.moc"
