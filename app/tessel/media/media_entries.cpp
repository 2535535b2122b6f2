// The entry of the media library, which the framework opens on demand (media_library.h).
#include "tessel/media/media_audio_player.h"
#include "tessel/media/tessel_video_player.h"
#include "tessel/media_library.h"

namespace {

std::unique_ptr<AudioPlayer> makeAudioPlayer()
{
    return std::make_unique<MediaAudioPlayer>();
}

QWidget *makeVideoPlayer(const QUrl &address, QWidget *parent)
{
    return new TesselVideoPlayer(address, parent);
}

} // namespace

extern "C" Q_DECL_EXPORT const MediaEntries *orvaneMediaEntries()
{
    static const MediaEntries entries{&makeAudioPlayer, &makeVideoPlayer};
    return &entries;
}
