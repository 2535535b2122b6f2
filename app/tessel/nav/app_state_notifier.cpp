/*
 * Decides which authentication events become changed(), using tickets so that an action can
 * silence the next event. prepareAuthEvent() turns notifying off and hands out a ticket; the next
 * update() turns it on again, or else the release of the ticket still pending does.
 */
#include "app_state_notifier.h"

#include <utility>

PreparedAuthEvent::PreparedAuthEvent(AppStateNotifier *notifier, quint64 ticket)
    : m_notifier(notifier)
    , m_ticket(ticket)
{
}

PreparedAuthEvent::PreparedAuthEvent(PreparedAuthEvent &&other) noexcept
    : m_notifier(std::exchange(other.m_notifier, nullptr))
    , m_ticket(std::exchange(other.m_ticket, 0))
{
}

PreparedAuthEvent &PreparedAuthEvent::operator=(PreparedAuthEvent &&other) noexcept
{
    if (this != &other) {
        // When a new preparation is assigned over an old one, ticket 2 is already pending, so
        // releasing ticket 1 here changes nothing.
        release();
        m_notifier = std::exchange(other.m_notifier, nullptr);
        m_ticket = std::exchange(other.m_ticket, 0);
    }
    return *this;
}

PreparedAuthEvent::~PreparedAuthEvent()
{
    release();
}

void PreparedAuthEvent::release()
{
    if (m_notifier && m_ticket != 0)
        m_notifier->releasePrepared(m_ticket);
    m_notifier = nullptr;
    m_ticket = 0;
}

AppStateNotifier &AppStateNotifier::instance()
{
    static AppStateNotifier *notifier = new AppStateNotifier(); // never freed
    return *notifier;
}

void AppStateNotifier::update(const AuthUserState &newUser)
{
    const bool counts = !m_authUser || !m_authUser->uid || !newUser.uid || *m_authUser->uid != *newUser.uid;
    m_authUser = newUser;
    const bool notify = m_notifyNextAuthChange && counts;
    // Reset before the signal, so that a preparation made by a slot of changed() is not
    // overwritten.
    m_notifyNextAuthChange = true;
    m_pendingTicket = 0;
    if (notify)
        emit changed();
}

void AppStateNotifier::stopShowingSplashImage()
{
    m_splashShowing = false;
    emit changed();
}

PreparedAuthEvent AppStateNotifier::prepareAuthEvent()
{
    m_notifyNextAuthChange = false;
    m_pendingTicket = ++m_lastTicket;
    return PreparedAuthEvent(this, m_pendingTicket);
}

void AppStateNotifier::releasePrepared(quint64 ticket)
{
    if (ticket != m_pendingTicket)
        return; // its event came, or a newer action prepared its own
    const std::optional<QString> known = m_authUser ? m_authUser->uid : std::nullopt;
    // After a sign-out the source may hold no uid while the last event still says "a": the
    // suppression then stays for the coming event.
    if (m_uidSource && m_uidSource() != known)
        return; // the action's own event is on its way and will be the one ignored
    m_pendingTicket = 0;
    m_notifyNextAuthChange = true;
}

void AppStateNotifier::resetForTesting()
{
    m_authUser.reset();
    m_uidSource = nullptr;
    m_splashShowing = true;
    m_redirectTarget.reset();
    m_notifyNextAuthChange = true;
    // m_lastTicket keeps counting, so a ticket from before the reset cannot match a later one.
    m_pendingTicket = 0;
}
