/*
 * Keeps one built widget in a layout without margins and replaces it on each userRecord signal,
 * after a first build in the constructor.
 */
#include "auth_user_stream.h"

#include "auth/auth_util.h"

#include <QVBoxLayout>

AuthUserStream::AuthUserStream(Builder builder, QWidget *parent)
    : QWidget(parent)
    , m_builder(std::move(builder))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&authenticatedUserStream(), &AuthenticatedUserStream::userRecord, this, &AuthUserStream::rebuild);
    rebuild();
}

void AuthUserStream::rebuild()
{
    if (m_content) {
        // Deletion waits for the event loop, so the old content is hidden now to keep it from
        // showing beside the new.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = m_builder ? m_builder() : nullptr;
    if (m_content)
        m_layout->addWidget(m_content);
}
