#pragma once

#include <QTemporaryDir>
#include <memory>

class FakeUrlOpener;

// Gives each test its own empty data, configuration and documents folders (through
// the standard paths' test mode and a temporary home), and registers an in-memory
// preferences store and a recording URL opener.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString rootPath() const { return m_root.path(); }

    // The registered recording URL opener.
    FakeUrlOpener &urlOpener() const { return *m_urlOpener; }

private:
    QTemporaryDir m_root;
    FakeUrlOpener *m_urlOpener = nullptr; // owned by PlatformServices
};
