#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace PromptEngine {

// Large JSON values that every request of one run carries (the user content with the
// Base64 of its attachments), written once and shared by the requests. A request's JSON
// holds a short marker text where such a value goes, and its body is written as pieces
// that refer to the shared bytes instead of copying them.
class SharedJson
{
public:
    SharedJson();

    // Keeps `json`, the text of one JSON value, and gives the marker text that stands for
    // it in a JSON value handed to write().
    QString share(QByteArray json);

    // The compact JSON text of `object` in pieces, with each marker (a JSON text of its
    // own) replaced by the value it stands for.
    QByteArrayList write(const QJsonObject &object) const;

private:
    QByteArray m_prefix; // random, so no text of a user can pass for a marker
    QList<QByteArray> m_values;
};

// The JSON text of a string value, quotes included.
QByteArray jsonString(const QString &text);

} // namespace PromptEngine
