/*
 * Builds a 20-character id, drawing each character separately by an index from 0 to 61.
 */
#include "document_client.h"

#include <QRandomGenerator>

QString newDocumentId()
{
    static const QLatin1StringView letters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString id;
    id.reserve(20);
    for (int i = 0; i < 20; ++i)
        id += letters.at(QRandomGenerator::system()->bounded(int(letters.size())));
    return id;
}
