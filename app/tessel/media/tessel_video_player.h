#pragma once

#include "tessel/ts_look.h"

#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

class QAudioOutput;
class QComboBox;
class QLabel;
class QMediaPlayer;
class QSlider;
class QStackedLayout;
class QVideoWidget;
class TesselIconButton;
class TsSpinner;

// Plays one clip from a network address with our own controls (play and pause, mute,
// position, speed, full screen). No automatic start; the clip loops. Set-up starts when
// the player is first shown: until the clip's metadata has loaded it shows a 50 x 50
// spinner over "Loading" (also for good when the clip cannot be loaded; the failure is
// logged once). A playback error of a loaded clip shows "Error playing video" and is
// logged once per player. Starting one player pauses every other. On a machine without
// an audio output the clip plays without sound. Lives in the media library: the
// framework makes it through MediaLibrary::makeVideoPlayer.
class TesselVideoPlayer : public QWidget, public TsLook
{
    Q_OBJECT
public:
    enum class Phase { Loading, Ready, Error };

    explicit TesselVideoPlayer(const QUrl &path, QWidget *parent = nullptr);
    ~TesselVideoPlayer() override;

    // The players of the process that have finished setting up.
    static QSet<QMediaPlayer *> &_videoPlayers();

    Phase phase() const { return m_phase; }
    // The clip's width over its height once it has loaded (1 while its size is unknown
    // or not positive); 16:9 before.
    double aspectRatio() const;
    QMediaPlayer *player() const { return m_player; }
    bool isPlaying() const;
    void play();
    void pause();
    void setMuted(bool muted);
    bool isMuted() const;

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

signals:
    void phaseChanged(TesselVideoPlayer::Phase phase);
    // Emitted when the media status changes or an error occurs during set-up.
    void setupProgress();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyLook() override;
    static QCoro::Task<> _initializePlayer(QPointer<TesselVideoPlayer> self);
    void buildControls(QWidget *page);
    void onPlayingChanged();
    void onPlaybackError();
    void setPhase(Phase phase);
    void refreshControls();

    QUrl m_path;
    bool m_setupStarted = false;
    bool m_errorLogged = false;
    Phase m_phase = Phase::Loading;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QStackedLayout *m_pages;
    QWidget *m_loadingPage;
    QWidget *m_playerPage;
    QLabel *m_errorPage;
    QLabel *m_loadingText;
    TsSpinner *m_spinner;
    TesselIconButton *m_fullScreenButton = nullptr;
    QVideoWidget *m_video = nullptr;
    TesselIconButton *m_playButton = nullptr;
    TesselIconButton *m_muteButton = nullptr;
    QSlider *m_position = nullptr;
    QComboBox *m_speed = nullptr;
};
