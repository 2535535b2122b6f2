#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AppStateNotifier;

// What the router needs of one authentication event: who, if anyone, is signed in.
struct AuthUserState
{
    std::optional<QString> uid;
    bool loggedIn = false;
};

// Held by a screen for the length of its sign-in, sign-up or sign-out action (from
// AppStateNotifier::prepareAuthEvent). While held, the next authentication event
// refreshes nothing. When it is released and that event has not come and is not on its
// way (the identity service still shows the user the router knows), the suppression
// ends, so a failed or abandoned action never swallows a later, unrelated event.
class [[nodiscard]] PreparedAuthEvent
{
public:
    PreparedAuthEvent() = default;
    PreparedAuthEvent(AppStateNotifier *notifier, quint64 ticket);
    PreparedAuthEvent(PreparedAuthEvent &&other) noexcept;
    PreparedAuthEvent &operator=(PreparedAuthEvent &&other) noexcept;
    PreparedAuthEvent(const PreparedAuthEvent &) = delete;
    PreparedAuthEvent &operator=(const PreparedAuthEvent &) = delete;
    ~PreparedAuthEvent();

    // Releases now (what the destructor does).
    void release();

private:
    QPointer<AppStateNotifier> m_notifier;
    quint64 m_ticket = 0;
};

// Turns authentication events and the end of the splash into router refreshes. One per
// process; lives until the process ends.
class AppStateNotifier : public QObject
{
    Q_OBJECT
public:
    static AppStateNotifier &instance();

    // The uid the identity service holds right now, which may be ahead of the events.
    using UidSource = std::function<std::optional<QString>()>;

    // The latest user given to update(); none before the first authentication event.
    const std::optional<AuthUserState> &authUser() const { return m_authUser; }
    bool splashShowing() const { return m_splashShowing; }
    const std::optional<QString> &redirectTarget() const { return m_redirectTarget; }
    bool notifyNextAuthChange() const { return m_notifyNextAuthChange; }

    // Whether the latest authentication event holds a signed-in user.
    bool loggedIn() const { return m_authUser && m_authUser->loggedIn; }
    bool shouldRedirect() const { return false; }

    // Takes one authentication event. Notifies when the user changed (first event, a uid
    // missing on either side, or another uid) unless the event was prepared for; after
    // any event the next change notifies again.
    void update(const AuthUserState &newUser);
    void stopShowingSplashImage();

    // Where a released PreparedAuthEvent reads whether its event is still on its way; the
    // shell hands it in. Without one, a release always ends the suppression.
    void setUidSource(UidSource source) { m_uidSource = std::move(source); }

    // The next authentication event will not refresh the router; see PreparedAuthEvent.
    PreparedAuthEvent prepareAuthEvent();
    void clearRedirectLocation() { m_redirectTarget.reset(); }

    // Back to the state at creation (tests only).
    void resetForTesting();

signals:
    void changed();

private:
    friend class PreparedAuthEvent;
    AppStateNotifier() = default;
    void releasePrepared(quint64 ticket);

    std::optional<AuthUserState> m_authUser;
    UidSource m_uidSource;
    bool m_splashShowing = true;
    std::optional<QString> m_redirectTarget;
    bool m_notifyNextAuthChange = true;
    quint64 m_lastTicket = 0;
    quint64 m_pendingTicket = 0; // the prepared event not yet come; 0 for none
};
