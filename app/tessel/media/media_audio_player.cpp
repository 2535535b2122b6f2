/*
 * Plays one local sound file through a QMediaPlayer and passes its position and its end on as
 * signals of the AudioPlayer. open() sets the source and starts it, play() resumes it, and after
 * release() both return false.
 */
#include "media_audio_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

MediaAudioPlayer::MediaAudioPlayer() : m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            emit finished();
    });
}

MediaAudioPlayer::~MediaAudioPlayer()
{
    release();
}

bool MediaAudioPlayer::open(const QString &localPath)
{
    const QFileInfo file(localPath);
    if (!m_player || !file.isFile() || !file.isReadable() || !hasAudioOutput())
        return false;
    m_player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    m_player->play();
    return true;
}

bool MediaAudioPlayer::play()
{
    if (!m_player || m_player->source().isEmpty() || !hasAudioOutput())
        return false;
    m_player->play();
    return true;
}

void MediaAudioPlayer::pause()
{
    if (m_player)
        m_player->pause();
}

void MediaAudioPlayer::release()
{
    if (!m_player)
        return;
    // Disconnected first, so that stopping and deleting the player send no last position or end to
    // the listeners.
    m_player->disconnect(this);
    m_player->stop();
    delete m_player;
    // Null marks the player as released: a second release(), such as the destructor's, returns at
    // once.
    m_player = nullptr;
}

bool MediaAudioPlayer::hasAudioOutput()
{
    // Qt 6.4's FFmpeg backend crashes when it plays sound with no output device present.
    return !QMediaDevices::audioOutputs().isEmpty();
}
