#pragma once

#include "custom_code/actions/action_result.h"

#include <QCoro/QCoroTask>
#include <QString>

// The keys of a session, each from a callable function: the signed-in user's encrypted key
// vault and, in exchange for it, the session's AI key. TsAppState::sessionKey holds first
// the one, then the other; callers write it.

// The signed-in user's encrypted key vault. For a user whose cached document names a
// company: the company's, from getMyCompanyVault ("$.encryptedVault" in text form, "null"
// when the reply holds none); fails with "Couldn't load workspace, please retry." when the
// callable fails with its own error. For an individual: the one in the user's own
// document, read afresh (empty when it holds none). Any other failure (no signed-in
// user's document, a failed read) throws.
QCoro::Task<ActionValue<QString>> fetchKeyVault();

// Has the cloud provision an individual user's key worth `creditAmount`, which puts its
// vault into the user's document. Fails with "Unable to initialize session. Please try
// again." when the callable fails with its own error; anything else throws.
QCoro::Task<ActionResult> mintProvisionedKey(double creditAmount);

// The session's AI key from getDecryptedSessionKey: "$.apiKey" in text form, "null" when
// the reply holds none. Fails with the no-key text when the callable fails with its own
// error; anything else throws.
QCoro::Task<ActionValue<QString>> fetchSessionAiKey();

// The notice of a session without an AI key.
QString noAiKeyText();
