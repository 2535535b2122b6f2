#pragma once

#include "test_environment.h"

#include <QMainWindow>
#include <memory>

// The process as the shell's start-up finds it, for tests that build the shell or its
// pieces by hand: folders and preferences of its own, theme and texts read from them,
// default timings with animations and the theme fade off, the router's state before the
// first user event, and a main window for the shell to fill, as the host would make it.
// Ending it takes down what a test left behind: the shell, the
// database, the cloud services handed over and the app state.
class ShellFixture : public TestEnvironment
{
public:
    ShellFixture();
    ~ShellFixture();

    QMainWindow &mainWindow() const { return *m_window; }

private:
    std::unique_ptr<QMainWindow> m_window = std::make_unique<QMainWindow>();
};
