/*
 * Puts off loading the media library until a player is wanted, and supplies a failed open or an
 * error label when it cannot be loaded. The audio wrapper and the video maker both go through
 * entries(), which resolves one exported function and keeps the table it returns. selectBackend()
 * has to run before that, because Qt Multimedia reads the variable when it starts up.
 */
#include "media_library.h"

#include "log_categories.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>

#include <dlfcn.h>

namespace {

// The folder of the library that holds this code: the media library is built beside it.
QString ownFolder()
{
    Dl_info info{};
    // dladdr finds the loaded binary that contains this function's address, so the folder is right
    // even when the executable lives elsewhere.
    if (::dladdr(reinterpret_cast<void *>(&MediaLibrary::entries), &info) != 0 && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

const MediaEntries *loadEntries()
{
    QLibrary library(ownFolder() + QStringLiteral("/tessel_media"));
    using EntriesFunction = const MediaEntries *(*)();
    const auto entries = reinterpret_cast<EntriesFunction>(library.resolve(kMediaEntriesSymbol));
    if (!entries) {
        qCWarning(lcUi).noquote() << QStringLiteral("Media library not loaded: ") + library.errorString();
        return nullptr;
    }
    return entries(); // the library stays loaded: QLibrary never unloads on its own
}

// Plays through the media library's player, made at the first open.
class OnDemandAudioPlayer final : public AudioPlayer
{
public:
    bool open(const QString &localPath) override
    {
        // Release is final: a later open fails instead of making a new player.
        if (m_released)
            return false;
        if (!m_player) {
            const MediaEntries *entries = MediaLibrary::entries();
            if (!entries)
                return false;
            m_player = entries->makeAudioPlayer();
            // Signals are passed on as this object's own, so listeners can connect before the real
            // player exists.
            connect(m_player.get(), &AudioPlayer::positionChanged, this, &AudioPlayer::positionChanged);
            connect(m_player.get(), &AudioPlayer::finished, this, &AudioPlayer::finished);
        }
        return m_player->open(localPath);
    }
    bool play() override { return m_player && m_player->play(); }
    void pause() override
    {
        if (m_player)
            m_player->pause();
    }
    void release() override
    {
        m_released = true;
        if (!m_player)
            return;
        // Cut first, so that nothing emitted during the release reaches the listeners.
        m_player->disconnect(this);
        m_player->release();
        m_player.reset();
    }

private:
    std::unique_ptr<AudioPlayer> m_player;
    bool m_released = false;
};

} // namespace

namespace MediaLibrary {

void selectBackend()
{
    // The GStreamer backend here has no video decoders; FFmpeg's libraries are present.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

const MediaEntries *entries()
{
    // Initialised once, and a null result is kept too: after a failed load, later calls neither
    // retry nor log again.
    static const MediaEntries *const loaded = loadEntries();
    return loaded;
}

AudioPlayerFactory audioPlayerFactory()
{
    return [] { return std::unique_ptr<AudioPlayer>(new OnDemandAudioPlayer); };
}

QWidget *makeVideoPlayer(const QUrl &address, QWidget *parent)
{
    if (const MediaEntries *loaded = entries())
        return loaded->makeVideoPlayer(address, parent);
    auto *error = new QLabel(QStringLiteral("Error playing video"), parent);
    error->setAlignment(Qt::AlignCenter);
    return error;
}

} // namespace MediaLibrary
