#pragma once

#include <QString>
#include <QStringList>

// The domains of the public free-mail providers, in lower case, each a full domain name.
const QStringList &publicDomains();

// Whether the address belongs to a free-mail provider: the domain after the last "@",
// lower-cased and trimmed, equals one of our listed domains exactly (a sub-domain of a
// listed domain is not a match). A text without "@" gives false.
bool isPublicDomain(const QString &email);
