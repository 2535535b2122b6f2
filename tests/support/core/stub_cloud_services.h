#pragma once

#include "auth/base_auth_user.h"
#include "auth_fakes.h"

// Hands over a configuration and registers the in-memory identity client (holding no
// account and announcing no restored session) and a document client that fails every
// call, as the host would register the real ones. Gives the identity client.
ScriptedIdentityClient &registerStubCloudServices();
// Drops the configuration handed over (the registered clients go with
// PlatformServices::reset()).
void clearStubCloudServices();

// A signed-in user with this uid, as the user stream gives it.
BaseAuthUser signedInUser(const QString &uid);
