#pragma once

#include <QString>
#include <QStringList>

// Removes what the user with this id left on this computer: their database file with
// its log and shared-memory files (the open handle is closed first when it is theirs);
// the preferences of their use of the app (picked models, the privacy and masking
// switches, a pending e-mail change), whose values in the app state go back to their
// defaults too, while the computer's theme, language and window place stay; and, in the
// Documents folders that every user of this computer account shares, the media of their
// chats, the table files of their runs and the PDFs of their chats. A name in those
// folders that another local database also gives its files stays; when another database
// cannot be read, nothing there is removed, since its files cannot be told apart. Gives
// the paths that could not be removed. A user id that cannot name a file removes nothing.
QStringList removeLocalUserData(const QString &uid);
