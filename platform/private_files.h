#pragma once

#include <QFileDevice>
#include <QString>

// Files and folders that hold the user's preferences and databases: only their owner
// may read them.
inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates path and its missing parents readable by their owner only, and restricts path
// itself to its owner when it already existed. False when path is no folder afterwards.
bool makePrivateFolder(const QString &path);
