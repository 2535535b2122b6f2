#pragma once

#include "test_environment.h"

// The process as the shell's start-up finds it, for tests that build the shell or its
// pieces by hand: folders and preferences of its own, theme and texts read from them,
// default timings with animations and the theme fade off, the router's state before the
// first user event. Ending it takes down what a test left behind: the shell, the
// database, the cloud services handed over and the app state.
class ShellFixture : public TestEnvironment
{
public:
    ShellFixture();
    ~ShellFixture();
};
