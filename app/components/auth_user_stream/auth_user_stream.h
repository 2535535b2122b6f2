#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

// Shows the content that the builder makes, made anew on every value of the signed-in
// user's document stream. The builder reads currentUserRecord() and the getters itself;
// the widget takes ownership of what it returns.
class AuthUserStream : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget *()>;
    explicit AuthUserStream(Builder builder, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

private:
    void rebuild();

    Builder m_builder;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
};
