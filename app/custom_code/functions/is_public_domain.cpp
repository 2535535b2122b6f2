/*
 * Checks an e-mail address against a fixed list of domains, built once and shared by reference.
 * The comparison is exact, so list entries must be in lower case.
 */
#include "is_public_domain.h"

#include <QStringList>

const QStringList &publicDomains()
{
    static const QStringList domains = {
        QStringLiteral("gmail.com"),      QStringLiteral("googlemail.com"), QStringLiteral("yahoo.com"),
        QStringLiteral("outlook.com"),    QStringLiteral("hotmail.com"),    QStringLiteral("live.com"),
        QStringLiteral("msn.com"),        QStringLiteral("aol.com"),        QStringLiteral("icloud.com"),
        QStringLiteral("me.com"),         QStringLiteral("mail.com"),       QStringLiteral("gmx.com"),
        QStringLiteral("yandex.com"),     QStringLiteral("protonmail.com"), QStringLiteral("zoho.com"),
    };
    return domains;
}

bool isPublicDomain(const QString &email)
{
    const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    const QString domain = email.mid(at + 1).toLower().trimmed();
    return publicDomains().contains(domain);
}
