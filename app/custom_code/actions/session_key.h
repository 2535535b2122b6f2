#pragma once

#include "custom_code/actions/action_result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// The keys of a session, each from a callable function: the signed-in user's encrypted key
// vault and, in exchange for it, the session's AI key, both held in
// TsAppState::sessionKey. The empty text and "null" both mean that no key is held.
//
// Each sequence below writes the key only while the session it began in lasts: the same
// signed-in user on the same open database. When the user changes meanwhile, nothing of
// it reaches the next user's session.

// The session an action began in: the signed-in user and the database opened for them.
// Taken before an action's first wait, it tells after each wait whether the action may
// still write into the session: when another user, or nobody, took the user's place (the
// database changes with them), nothing of the action belongs to the session any more.
class SessionMark
{
public:
    SessionMark();
    bool holds() const;

private:
    QString m_uid;
    quint64 m_epoch = 0;
};

// Which key callables a sequence called, and whether each succeeded, for the screens
// that keep a record of them. A callable that was not called stays empty.
struct SessionKeyCalls
{
    std::optional<bool> companyVault; // getMyCompanyVault
    std::optional<bool> mint;         // mintProvisionedKey
    std::optional<bool> aiKey;        // getDecryptedSessionKey
};

// How a sequence ended: a failure carries the text the screen shows; `userChanged` says
// that the session ended while it ran, so nothing was written and nothing is to be shown.
struct SessionKeyOutcome
{
    ActionResult result;
    bool userChanged = false;
    SessionKeyCalls calls;
};

// A notice of a sequence, shown while it runs: its text and how long it stays, in ms.
using SessionKeyNotice = std::function<void(const QString &text, int durationMs)>;

// The log-in's key: the signed-in user's key vault into the session key. For a user whose
// cached document names a company, the company's from getMyCompanyVault ("null" when the
// reply holds none); when that callable fails with its own error the key stays as it was
// and the outcome fails with "Couldn't load workspace, please retry.". For an individual,
// the vault in the user's own document read afresh (empty when it holds none). Any other
// failure (no signed-in user's document, a failed read) throws.
QCoro::Task<SessionKeyOutcome> loadSessionVault();

// The send's key, asked for before every send. Only while the session key is the empty
// text, the vault first: an individual's key is minted with the cached balance
// (mintProvisionedKey; `notice` tells "Unable to initialize session. Please try again."
// for 2849 ms when that fails, which skips the vault, or "Initializing session..." for
// 1350 ms), then the vault is loaded as for the log-in, a failure leaving "null". Then the
// AI key from getDecryptedSessionKey ("null" when the call fails or the reply holds
// none). The outcome fails with the no-key text when the key is then the empty text or
// "null". A failure of a callable that is not its own error throws.
QCoro::Task<SessionKeyOutcome> obtainSessionAiKey(SessionKeyNotice notice);

// The company's management key was saved or revoked: the session key is emptied
// (without notification), so that the next send fetches the key again; only while the
// session `mark` lasts.
void forgetSessionKey(const SessionMark &mark);

// After a new management key was saved: the session's AI key from getDecryptedSessionKey,
// put into the session key through TsAppState::update when the reply holds one and the
// session `mark` still lasts (the key is not asked for at all once it has ended). A
// failure is logged and otherwise leaves the key as it was.
QCoro::Task<void> refillSessionKey(SessionMark mark);
