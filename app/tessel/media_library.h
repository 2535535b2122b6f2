#pragma once

#include "audio_player.h"

#include <QUrl>

#include <memory>

class QWidget;

// What the media library offers. Qt Multimedia and the libraries of its backend (over a
// dozen) are loaded only when a sound is first played or a video first shown: the players
// that use them live in the library tessel_media, which the framework opens on demand and
// which hands over these entries.
struct MediaEntries
{
    // A player of local audio files over the media backend.
    std::unique_ptr<AudioPlayer> (*makeAudioPlayer)();
    // A TesselVideoPlayer for the clip at address.
    QWidget *(*makeVideoPlayer)(const QUrl &address, QWidget *parent);
};

// The name of the function that the media library exports: const MediaEntries *(void).
inline constexpr char kMediaEntriesSymbol[] = "orvaneMediaEntries";

namespace MediaLibrary {

// Selects the FFmpeg media backend unless QT_MEDIA_BACKEND is set already; call it before
// the first player is made.
void selectBackend();
// The library's entries, loading it (from beside this library) on the first call;
// nothing when it cannot be loaded, which is logged once.
const MediaEntries *entries();
// Makes audio players that load the library when they first open a file (an open fails
// when it cannot be loaded).
AudioPlayerFactory audioPlayerFactory();
// The video player for the clip at address; when the library cannot be loaded, a label
// that says "Error playing video".
QWidget *makeVideoPlayer(const QUrl &address, QWidget *parent);

} // namespace MediaLibrary
