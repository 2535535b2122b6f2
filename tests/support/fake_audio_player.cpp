/*
 * Plays nothing and notes each call in a log shared with the test, so the log can be read after a
 * player has gone. Players from one factory add to the same counts.
 */
#include "fake_audio_player.h"

FakeAudioPlayer::FakeAudioPlayer(std::shared_ptr<AudioPlayerLog> log) : m_log(std::move(log))
{
}

bool FakeAudioPlayer::open(const QString &localPath)
{
    m_log->opened.append(localPath);
    return m_log->openResult;
}

bool FakeAudioPlayer::play()
{
    ++m_log->plays;
    return true;
}

void FakeAudioPlayer::pause()
{
    ++m_log->pauses;
}

void FakeAudioPlayer::release()
{
    ++m_log->releases;
}

AudioPlayerFactory FakeAudioPlayer::factory(std::shared_ptr<AudioPlayerLog> log, FakeAudioPlayer **latest)
{
    return [log, latest] {
        auto player = std::make_unique<FakeAudioPlayer>(log);
        // This pointer does not own the player and is valid only while the factory's caller keeps
        // it; the variable behind latest must outlive the factory.
        if (latest)
            *latest = player.get();
        return std::unique_ptr<AudioPlayer>(std::move(player));
    };
}
