/*
 * Serialises a request object first and then scans the compact text for quoted markers, so the
 * pieces alternate between plain JSON and stored values. A marker's number is the value's position
 * in the list, so share() must come before the write() that uses it.
 */
#include "shared_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace PromptEngine {

SharedJson::SharedJson()
    : m_prefix("orvane-shared-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '-')
{
}

QString SharedJson::share(QByteArray json)
{
    m_values.append(std::move(json));
    return QString::fromLatin1(m_prefix + QByteArray::number(m_values.size() - 1));
}

QByteArrayList SharedJson::write(const QJsonObject &object) const
{
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const QByteArray opening = '"' + m_prefix;
    QByteArrayList pieces;
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at + 1)) {
        // A marker is a whole JSON string: the prefix, its index and the closing quote.
        qsizetype end = at + opening.size();
        while (end < text.size() && text.at(end) >= '0' && text.at(end) <= '9')
            ++end;
        bool known = false;
        const qsizetype index = text.mid(at + opening.size(), end - at - opening.size()).toLongLong(&known);
        // A look-alike with no digits, too large a number or an index not handed out stays
        // ordinary text.
        if (!known || end >= text.size() || text.at(end) != '"' || index >= m_values.size())
            continue;
        pieces.append(text.mid(copied, at - copied));
        pieces.append(m_values.at(index));
        copied = end + 1;
        at = end;
    }
    pieces.append(text.mid(copied));
    return pieces;
}

QByteArray jsonString(const QString &text)
{
    // QJsonDocument accepts only an array or object at the top, so the brackets are cut off
    // afterwards.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace PromptEngine
