#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The values of one session pane that its answer pane shows, read from the pane map.
// A missing or null text reads as ""; a missing list as no list, a single value as a
// list of that one value.
struct PaneInputs
{
    QString model;
    QString status;
    QString responseType;
    QString videoUrl;
    QString name;
    QString question;
    QStringList exchanges;
    QString docPath;
    QString docName;
    QStringList exchangeMedia;
    QStringList exchangeTypes;
    QString saveError; // the key of the text that says the newest answer was not saved; empty when it was

    static PaneInputs fromPane(const QJsonObject &pane);
    bool operator==(const PaneInputs &) const = default;
};
