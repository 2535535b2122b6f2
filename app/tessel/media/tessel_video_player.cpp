/*
 * Plays one clip in a loop, in a widget that shows a loading page, then the video with its
 * controls, or an error text when playback fails. The first show starts _initializePlayer(), which
 * waits until the backend has loaded the media, builds the controls and enters the Ready phase.
 * From then on the player's signals lead to onPlayingChanged() and onPlaybackError(), and
 * refreshControls() sets the buttons from the player's state. Players that got through set-up
 * share one process-wide set, through which a clip that starts playing pauses the others.
 */
#include "tessel_video_player.h"

#include "detached_task.h"
#include "log_categories.h"
#include "next_signal.h"
#include "tessel/internationalization.h"
#include "tessel/media/media_audio_player.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"
#include "tessel/ts_spinner.h"

#include <QAudioOutput>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QScreen>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
constexpr double defaultAspectRatio = 16.0 / 9.0;
constexpr int spinnerSide = 50;
constexpr int spinnerGap = 20;
constexpr int controlSize = 36;
} // namespace

QSet<QMediaPlayer *> &TesselVideoPlayer::_videoPlayers()
{
    static QSet<QMediaPlayer *> players;
    return players;
}

TesselVideoPlayer::TesselVideoPlayer(const QUrl &path, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_pages(new QStackedLayout(this))
    , m_loadingPage(new QWidget(this))
    , m_playerPage(new QWidget(this))
    , m_errorPage(new TsLabel(QStringLiteral("Error playing video"), this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *column = new QVBoxLayout(m_loadingPage);
    column->addStretch(1);
    m_spinner = new TsSpinner(spinnerSide, m_loadingPage);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addSpacing(spinnerGap);
    m_loadingText = new TsLabel(QStringLiteral("Loading"), m_loadingPage);
    column->addWidget(m_loadingText, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_errorPage->setAlignment(Qt::AlignCenter);
    applyLook();

    m_pages->addWidget(m_loadingPage);
    m_pages->addWidget(m_playerPage);
    m_pages->addWidget(m_errorPage);
    m_pages->setCurrentWidget(m_loadingPage);
}

TesselVideoPlayer::~TesselVideoPlayer()
{
    // The set holds plain pointers, so the entry has to go before QWidget's destructor deletes the
    // player as a child of this widget. A player that was never registered is simply not found.
    _videoPlayers().remove(m_player);
}

double TesselVideoPlayer::aspectRatio() const
{
    if (m_phase == Phase::Loading || !m_player)
        return defaultAspectRatio;
    // Without a resolution in the metadata the size is invalid (-1 by -1), and the test below
    // settles on a square.
    const QSize size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
    if (size.width() <= 0 || size.height() <= 0)
        return 1.0;
    return double(size.width()) / size.height();
}

int TesselVideoPlayer::heightForWidth(int width) const
{
    // The fraction is dropped: a 720 by 480 clip has the ratio 1.5, so a width of 300 gives 200
    // and a width of 100 gives 66.
    return int(width / aspectRatio());
}

// A player that is itself the window passes over its own width and takes the screen's.
QSize TesselVideoPlayer::sizeHint() const
{
    // As wide as the window (the screen before there is one), in the clip's proportion.
    int width = window() && window() != this ? window()->width() : 0;
    if (width <= 0 && QGuiApplication::primaryScreen())
        width = QGuiApplication::primaryScreen()->availableGeometry().width();
    return {width, heightForWidth(width)};
}

void TesselVideoPlayer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_setupStarted)
        return;
    // Stays set for good, so hiding the widget and showing it again does not create a second
    // player.
    m_setupStarted = true;
    launchDetached(_initializePlayer(this), QStringLiteral("video player:"));
}

// Takes the widget as a guarded pointer because it may be destroyed during a wait. The player is
// its child and goes with it, so self is checked after each wait before the player is touched.
QCoro::Task<> TesselVideoPlayer::_initializePlayer(QPointer<TesselVideoPlayer> self)
{
    auto *player = new QMediaPlayer(self);
    self->m_player = player;
    // Without an output device the clip plays without its sound.
    if (MediaAudioPlayer::hasAudioOutput()) {
        self->m_audio = new QAudioOutput(self);
        player->setAudioOutput(self->m_audio);
    }
    // Status changes and errors are both relayed as setupProgress, so one awaited signal covers
    // either outcome. A result that arrives during setSource() is not lost, since the loop looks
    // at the player's state before it waits.
    connect(player, &QMediaPlayer::mediaStatusChanged, self, &TesselVideoPlayer::setupProgress);
    connect(player, &QMediaPlayer::errorOccurred, self, &TesselVideoPlayer::setupProgress);
    player->setSource(self->m_path);
    // The error decides: the backend may still report the media as loaded after one.
    while (self && player->error() == QMediaPlayer::NoError
           && player->mediaStatus() != QMediaPlayer::LoadedMedia && player->mediaStatus() != QMediaPlayer::BufferedMedia
           && player->mediaStatus() != QMediaPlayer::InvalidMedia) {
        TesselVideoPlayer *shown = self.data();
        const std::optional<std::monostate> progress = co_await nextSignal(shown, &TesselVideoPlayer::setupProgress);
        if (!progress) // gone, or the program's end
            co_return;
    }
    if (!self) // gone meanwhile: nothing to register or touch
        co_return;
    // Ends the set-up relays. This has to come before the connections below, as it drops every
    // connection from the player to this widget.
    disconnect(player, nullptr, self, nullptr);
    if (player->error() != QMediaPlayer::NoError || player->mediaStatus() == QMediaPlayer::InvalidMedia) {
        qCWarning(lcUi).noquote() << QStringLiteral("Video set-up failed: ") + player->errorString();
        co_return;
    }
    player->setLoops(QMediaPlayer::Infinite);
    _videoPlayers().insert(player);
    connect(player, &QMediaPlayer::errorOccurred, self, &TesselVideoPlayer::onPlaybackError);
    connect(player, &QMediaPlayer::playbackStateChanged, self, &TesselVideoPlayer::onPlayingChanged);
    // The FFmpeg backend of Qt 6.4 may stop at the end despite its loop count: start again.
    connect(player, &QMediaPlayer::mediaStatusChanged, self, [player](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            player->setPosition(0);
            player->play();
        }
    });
    // The controls come before the phase: setPhase() calls refreshControls(), which returns early
    // while there is no play button and would leave the names and tool tips unset.
    self->buildControls(self->m_playerPage);
    self->setPhase(Phase::Ready);
}

void TesselVideoPlayer::buildControls(QWidget *page)
{
    const TesselTheme &theme = TesselTheme::of(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_video = new QVideoWidget(page);
    m_video->setAspectRatioMode(Qt::KeepAspectRatioByExpanding); // cover the slot, cropping
    m_player->setVideoOutput(m_video);
    column->addWidget(m_video, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    auto iconConfiguration = [&theme](TsGlyph glyph) {
        return TesselIconButton::Configuration{TsIcon{glyph, 24, theme.primaryText()}, 8, Qt::transparent, {}, {},
                                               controlSize};
    };
    // The button handlers hold a guarded pointer, so one that runs after the widget has gone does
    // nothing.
    QPointer<TesselVideoPlayer> self(this);
    m_playButton = new TesselIconButton(
        iconConfiguration(TsGlyph::Play),
        [self]() -> QCoro::Task<void> {
            if (self)
                self->isPlaying() ? self->pause() : self->play();
            co_return;
        },
        QString(), page);
    m_muteButton = new TesselIconButton(
        iconConfiguration(TsGlyph::VolumeUp),
        [self]() -> QCoro::Task<void> {
            if (self)
                self->setMuted(!self->isMuted());
            co_return;
        },
        QString(), page);
    m_position = new QSlider(Qt::Horizontal, page);
    m_speed = new QComboBox(page);
    for (double rate : {0.5, 1.0, 1.5, 2.0})
        m_speed->addItem(QStringLiteral("%1x").arg(rate), rate);
    // Index 1 is the rate 1.0. The box is connected to the player only further down, so this
    // selection sets no rate.
    m_speed->setCurrentIndex(1);
    m_fullScreenButton = new TesselIconButton(
        iconConfiguration(TsGlyph::Fullscreen),
        [self]() -> QCoro::Task<void> {
            if (self && self->m_video)
                self->m_video->setFullScreen(!self->m_video->isFullScreen());
            co_return;
        },
        QString(), page);
    bar->addWidget(m_playButton);
    bar->addWidget(m_muteButton);
    bar->addWidget(m_position, 1);
    bar->addWidget(m_speed);
    bar->addWidget(m_fullScreenButton);
    column->addLayout(bar);

    // The slider counts in milliseconds: a clip of 90 seconds gives the range 0 to 90000.
    connect(m_player, &QMediaPlayer::durationChanged, m_position, [this](qint64 ms) { m_position->setRange(0, int(ms)); });
    connect(m_player, &QMediaPlayer::positionChanged, m_position, [this](qint64 ms) {
        // While the user drags the handle, playback must not pull it back to the current position.
        if (!m_position->isSliderDown())
            m_position->setValue(int(ms));
    });
    // sliderMoved comes from dragging, so the setValue() above, which follows playback, does not
    // make the player seek in turn.
    connect(m_position, &QSlider::sliderMoved, m_player, [this](int ms) { m_player->setPosition(ms); });
    connect(m_speed, &QComboBox::currentIndexChanged, m_player,
            [this](int index) { m_player->setPlaybackRate(m_speed->itemData(index).toDouble()); });
    // The duration was usually reported during set-up, before durationChanged was connected here,
    // so it is read once directly.
    m_position->setRange(0, int(m_player->duration()));
}

bool TesselVideoPlayer::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void TesselVideoPlayer::play()
{
    if (m_player)
        m_player->play();
}

void TesselVideoPlayer::pause()
{
    if (m_player)
        m_player->pause();
}

void TesselVideoPlayer::setMuted(bool muted)
{
    if (m_audio)
        m_audio->setMuted(muted);
    // No signal of the audio output is connected to the button, so its icon is updated here.
    // Without an audio output isMuted() stays false and the icon does not change.
    refreshControls();
}

bool TesselVideoPlayer::isMuted() const
{
    return m_audio && m_audio->isMuted();
}

void TesselVideoPlayer::onPlayingChanged()
{
    refreshControls();
    if (!isPlaying())
        return;
    // Each pause brings the other widget to its own onPlayingChanged(), which returns early
    // because its player no longer plays, so two clips do not go on pausing each other.
    for (QMediaPlayer *other : _videoPlayers()) {
        if (other != m_player && other->playbackState() == QMediaPlayer::PlayingState)
            other->pause();
    }
}

void TesselVideoPlayer::onPlaybackError()
{
    // Only the first error of a player is logged; a later one finds the Error phase already set,
    // and setPhase() then does nothing.
    if (!m_errorLogged) {
        m_errorLogged = true;
        qCWarning(lcUi).noquote() << QStringLiteral("Error playing video: ") + m_player->errorString();
    }
    setPhase(Phase::Error);
}

void TesselVideoPlayer::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    m_pages->setCurrentWidget(phase == Phase::Ready ? m_playerPage : phase == Phase::Error ? static_cast<QWidget *>(m_errorPage) : m_loadingPage);
    refreshControls();
    // aspectRatio() depends on the phase: leaving Loading replaces 16:9 with the clip's own
    // proportion, so the layout has to ask for the height again.
    updateGeometry();
    emit phaseChanged(phase);
}

void TesselVideoPlayer::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    m_spinner->setColor(theme.primary());
    theme.bodyMedium().applyTo(m_loadingText);
    theme.bodyMedium().applyTo(m_errorPage);
    // The constructor calls this before the controls exist, hence the test. The full-screen glyph
    // never changes, so only its colour is set here; the play and mute icons are made anew, colour
    // included, in refreshControls().
    if (m_fullScreenButton) {
        TesselIconButton::Configuration look = m_fullScreenButton->configuration();
        look.icon.color = theme.primaryText();
        m_fullScreenButton->setConfiguration(look);
    }
    refreshControls();
}

void TesselVideoPlayer::refreshControls()
{
    if (!m_playButton)
        return;
    const QColor color = TesselTheme::of(this).primaryText();
    auto configuration = m_playButton->configuration();
    // The icon shows what a press will do: Pause while the clip plays, otherwise Play.
    configuration.icon = TsIcon{isPlaying() ? TsGlyph::Pause : TsGlyph::Play, 24, color};
    m_playButton->setConfiguration(configuration);
    const TsLocalizations texts = TsLocalizations::of(this);
    const std::pair<QWidget *, QString> named[] = {
        {m_playButton, texts.getText(isPlaying() ? QStringLiteral("bx8afk8w") : QStringLiteral("o0w9o53z"))},
        {m_muteButton, texts.getText(QStringLiteral("aqdnl5l5"))},
        {m_position, texts.getText(QStringLiteral("o8y5mm3b"))},
        {m_speed, texts.getText(QStringLiteral("2kxadamy"))},
        {m_fullScreenButton, texts.getText(QStringLiteral("zxa2y7rx"))}};
    // Names come before tool tips, because each button's tool tip is copied from its accessible
    // name.
    for (const auto &[control, name] : named)
        control->setAccessibleName(name);
    for (QWidget *button : {m_playButton, m_muteButton, m_fullScreenButton})
        button->setToolTip(button->accessibleName());
    configuration = m_muteButton->configuration();
    configuration.icon = TsIcon{isMuted() ? TsGlyph::VolumeOff : TsGlyph::VolumeUp, 24, color};
    m_muteButton->setConfiguration(configuration);
}
