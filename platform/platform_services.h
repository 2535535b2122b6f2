#pragma once

#include "audio_player.h"

#include <memory>

class Clipboard;
class Clock;
class DocumentClient;
class FilePicker;
class IdentityClient;
class PreferencesStore;
class SecretStore;
class UpdateChecker;
class UrlOpener;

// The platform implementations that the application reaches. The host registers the
// real ones at start-up; tests register fakes. Asking for one that was never
// registered is a programming error.
class PlatformServices
{
public:
    static PreferencesStore &preferences();
    static void setPreferences(std::unique_ptr<PreferencesStore> store);
    static bool hasPreferences();

    static UrlOpener &urlOpener();
    static void setUrlOpener(std::unique_ptr<UrlOpener> opener);

    static SecretStore &secretStore();
    static void setSecretStore(std::unique_ptr<SecretStore> store);

    static IdentityClient &identity();
    static void setIdentity(std::unique_ptr<IdentityClient> client);
    static bool hasIdentity();

    static DocumentClient &documents();
    static void setDocuments(std::unique_ptr<DocumentClient> client);
    static bool hasDocuments();

    static UpdateChecker &updateChecker();
    static void setUpdateChecker(std::unique_ptr<UpdateChecker> checker);
    static bool hasUpdateChecker();

    // Without a registered factory no audio view can play (its button does nothing).
    static std::unique_ptr<AudioPlayer> makeAudioPlayer();
    static void setAudioPlayerFactory(AudioPlayerFactory factory);

    static FilePicker &filePicker();
    static void setFilePicker(std::unique_ptr<FilePicker> picker);

    // The system's clock and clipboard unless another was registered.
    static const Clock &clock();
    static void setClock(std::unique_ptr<Clock> clock);
    static Clipboard &clipboard();
    static void setClipboard(std::unique_ptr<Clipboard> clipboard);

    // Drops every registered implementation (tests use it between cases).
    static void reset();
};
