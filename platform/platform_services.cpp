/*
 * Holds the process's platform implementations, one owning slot per interface type, which the
 * setters fill and the getters lend out by reference. A getter for an empty slot ends the program,
 * except for the clock and the clipboard, which fall back to the system's, and the audio factory,
 * which yields null. The slots have no lock, so registering must not overlap with use on another
 * thread.
 */
#include "platform_services.h"

#include "clipboard.h"
#include "clock.h"
#include "document_client.h"
#include "file_picker.h"
#include "identity_client.h"
#include "preferences_store.h"
#include "secret_store.h"
#include "update_checker.h"
#include "url_opener.h"

#include <QtGlobal>

namespace {
// Each T gets its own static pointer, created empty on first use. It is returned by reference so
// that setters, getters and reset() all work on the same slot.
template<typename T>
std::unique_ptr<T> &slotFor()
{
    static std::unique_ptr<T> slot;
    return slot;
}

// The reference is valid only until the slot is set again or reset, since either destroys the
// object; callers should not keep it across those calls.
template<typename T>
T &registered(const char *what)
{
    if (!slotFor<T>())
        qFatal("PlatformServices: %s", what); // a programming error, never a user's
    return *slotFor<T>();
}
} // namespace

PreferencesStore &PlatformServices::preferences()
{
    return registered<PreferencesStore>("no preferences store registered");
}

// Replaces and destroys any earlier store. Passing null empties the slot, so hasPreferences() is
// false again; the other setters work alike.
void PlatformServices::setPreferences(std::unique_ptr<PreferencesStore> store)
{
    slotFor<PreferencesStore>() = std::move(store);
}

// Lets a caller test for a store first, as preferences() would end the program without one.
bool PlatformServices::hasPreferences()
{
    return slotFor<PreferencesStore>() != nullptr;
}

namespace {
// Holds a callable rather than an object, so it cannot share slotFor(), which owns instances.
AudioPlayerFactory &audioPlayerFactory()
{
    static AudioPlayerFactory factory;
    return factory;
}
} // namespace

// Every call runs the factory anew and hands the result to the caller, who owns it; nothing is
// kept here.
std::unique_ptr<AudioPlayer> PlatformServices::makeAudioPlayer()
{
    return audioPlayerFactory() ? audioPlayerFactory()() : nullptr;
}

void PlatformServices::setAudioPlayerFactory(AudioPlayerFactory factory)
{
    audioPlayerFactory() = std::move(factory);
}

FilePicker &PlatformServices::filePicker()
{
    return registered<FilePicker>("no file picker registered");
}

void PlatformServices::setFilePicker(std::unique_ptr<FilePicker> picker)
{
    slotFor<FilePicker>() = std::move(picker);
}

UrlOpener &PlatformServices::urlOpener()
{
    return registered<UrlOpener>("no URL opener registered");
}

void PlatformServices::setUrlOpener(std::unique_ptr<UrlOpener> opener)
{
    slotFor<UrlOpener>() = std::move(opener);
}

SecretStore &PlatformServices::secretStore()
{
    return registered<SecretStore>("no secret store registered");
}

void PlatformServices::setSecretStore(std::unique_ptr<SecretStore> store)
{
    slotFor<SecretStore>() = std::move(store);
}

IdentityClient &PlatformServices::identity()
{
    return registered<IdentityClient>("no identity client registered");
}

void PlatformServices::setIdentity(std::unique_ptr<IdentityClient> client)
{
    slotFor<IdentityClient>() = std::move(client);
}

bool PlatformServices::hasIdentity()
{
    return slotFor<IdentityClient>() != nullptr;
}

DocumentClient &PlatformServices::documents()
{
    return registered<DocumentClient>("no document client registered");
}

void PlatformServices::setDocuments(std::unique_ptr<DocumentClient> client)
{
    slotFor<DocumentClient>() = std::move(client);
}

bool PlatformServices::hasDocuments()
{
    return slotFor<DocumentClient>() != nullptr;
}

UpdateChecker &PlatformServices::updateChecker()
{
    return registered<UpdateChecker>("no update checker registered");
}

void PlatformServices::setUpdateChecker(std::unique_ptr<UpdateChecker> checker)
{
    slotFor<UpdateChecker>() = std::move(checker);
}

bool PlatformServices::hasUpdateChecker()
{
    return slotFor<UpdateChecker>() != nullptr;
}

const Clock &PlatformServices::clock()
{
    static const SystemClock system;
    // The local name hides the registered() template, which would end the program on an empty
    // slot; here an empty slot selects the system clock.
    if (const std::unique_ptr<Clock> &registered = slotFor<Clock>())
        return *registered;
    return system;
}

// Null brings the system clock back. References taken earlier from clock() to a registered clock
// dangle after this call.
void PlatformServices::setClock(std::unique_ptr<Clock> clock)
{
    slotFor<Clock>() = std::move(clock);
}

Clipboard &PlatformServices::clipboard()
{
    // Not const, unlike the clock, because callers get a clipboard they may change.
    static SystemClipboard system;
    if (const std::unique_ptr<Clipboard> &registered = slotFor<Clipboard>())
        return *registered;
    return system;
}

void PlatformServices::setClipboard(std::unique_ptr<Clipboard> clipboard)
{
    slotFor<Clipboard>() = std::move(clipboard);
}

// Afterwards the has... queries give false and the getters without a fallback end the program
// until something is registered again.
void PlatformServices::reset()
{
    slotFor<UpdateChecker>().reset();
    // Clients first: they may hold the stores below.
    slotFor<DocumentClient>().reset();
    // A slot reads as empty while its object is being destroyed, but the secret store's is still
    // filled at this point, so the identity client's destructor can use that store.
    slotFor<IdentityClient>().reset();
    slotFor<SecretStore>().reset();
    slotFor<UrlOpener>().reset();
    slotFor<FilePicker>().reset();
    slotFor<PreferencesStore>().reset();
    slotFor<Clock>().reset();
    slotFor<Clipboard>().reset();
    // Stops new players from being made; those already handed out belong to their callers and live
    // on.
    audioPlayerFactory() = nullptr;
}
