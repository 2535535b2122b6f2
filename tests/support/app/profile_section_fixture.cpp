/*
 * Hosts section cards in a bare window with the state they need. The constructor loads the app
 * state and opens a database before it initialises the model on the window. show() is for one call
 * per fixture, since a widget takes only one layout.
 */
#include "profile_section_fixture.h"

#include "app_state.h"
#include "backend/sqlite/sqlite_manager.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/notice_bar.h"

#include <QTest>
#include <QVBoxLayout>

ProfileSectionFixture::ProfileSectionFixture()
    : m_window(std::make_unique<QWidget>())
    , m_model(std::make_unique<UserProfileModel>())
{
    TsAppState::instance().initializePersistedState();
    SQLiteManager::initialize();
    static int count = 0;
    // The count gives each fixture of the process another name: profile_sections_1, then
    // profile_sections_2.
    SQLiteManager::openUserDatabase(QStringLiteral("profile_sections_%1").arg(++count));
    m_window->resize(1100, 900);
    m_model->_init(m_window.get());
}

ProfileSectionFixture::~ProfileSectionFixture()
{
    // The cards go with the window, before the model is disposed; plain member destruction would
    // take the model first.
    m_window.reset();
    m_model->dispose();
}

bool ProfileSectionFixture::show(const QList<QWidget *> &cards)
{
    auto *column = new QVBoxLayout(m_window.get());
    for (QWidget *card : cards)
        column->addWidget(card);
    column->addStretch(1);
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

QString ProfileSectionFixture::notice() const
{
    NoticeBarHost *host = NoticeBarHost::forContext(m_window.get());
    return host ? host->text() : QString();
}
