#pragma once

#include "shell_fixture.h"

#include <QWidget>
#include <memory>

class UserProfileModel;

// A window for the profile screen's section cards, as the page hosts them: the shell's
// start-up state, a database of the test's own and a page model initialised on the
// window. The test adds its cards to layout() and then calls show().
struct ProfileSectionFixture
{
    ProfileSectionFixture();
    ~ProfileSectionFixture();

    QWidget *window() const { return m_window.get(); }
    UserProfileModel &model() const { return *m_model; }
    // Lays the cards out one below the other and shows the window.
    bool show(const QList<QWidget *> &cards);
    // The text of the notice shown over the window, empty when none shows.
    QString notice() const;

private:
    ShellFixture m_shell;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<UserProfileModel> m_model;
};
