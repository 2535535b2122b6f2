#pragma once

#include "fakecloud_fixture.h"
#include "test_environment.h"
#include "test_token_identity.h"

#include <QJsonObject>
#include <memory>

// A signed-in user against the fake cloud, as the workspace screens need one: the user's
// document with the given fields, the identity, document and callable clients, the user
// streams started and the document cached, the user's own database open. Model routing
// takes only the keys that getDecryptedSessionKey handed out.
class WorkspaceSession
{
public:
    explicit WorkspaceSession(const QJsonObject &userFields = {});
    ~WorkspaceSession();

    static QString uid() { return QStringLiteral("demo-uid"); }
    static QJsonObject soloUser(double balance);
    FakeCloudFixture &cloud() { return *m_cloud; }
    bool isSignedIn() const;

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeCloudFixture> m_cloud;
};
