#pragma once

#include "sign_in_world.h"

#include <QJsonObject>
#include <QString>

class ModalOverlay;
class QWidget;

// The shell against the loopback cloud with a company "co1" whose admin is signed in
// (the workspace shown, the admin's document cached): the admin and two members,
// "ann@acme.test" and "bob@acme.test", on plan "team_two" with 3 of 10 seats taken.
struct CompanyWorld : SignInWorld
{
    explicit CompanyWorld(const QJsonObject &companyFields = {});

    // Changes fields of the company document.
    void mergeCompany(const QJsonObject &fields);
    QJsonObject company();
    // The data of every call of the callable so far, oldest first.
    QList<QJsonObject> callsOf(const QString &name);
    // Waits until a notice shows, then takes every notice shown or waiting.
    QStringList awaitNotices();
    // The window the screens and dialogs sit in.
    QWidget *window();

    // The topmost layer shown over the window, if any.
    static ModalOverlay *topOverlay(QWidget *window);
    // The message dialog (confirmation) in the topmost layer, if one is shown.
    static QWidget *messageDialog(QWidget *window);
    // Presses the button with this text in the topmost layer (a message dialog's).
    static void pressInOverlay(QWidget *window, const QString &text);
    // Taps the dimmed area of the topmost layer, outside its content.
    static void tapOutside(QWidget *window);

    QString adminUid;
    QString annUid;
    QString bobUid;
};
