/*
 * Builds avatar initials from the outer words of a name, cutting by code point.
 */
#include "get_initials.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
QString firstCodePoint(const QString &word)
{
    if (word.size() >= 2 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate())
        return word.left(2);
    return word.left(1);
}
} // namespace

QString getInitials(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("U");
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList words = trimmed.split(whiteSpace, Qt::SkipEmptyParts);
    // The trimmed name is not empty, so there is at least one word and first() is valid. "ada b.
    // lovelace" gives "AL"; the middle word is skipped.
    QString initials = firstCodePoint(words.first());
    if (words.size() > 1)
        initials += firstCodePoint(words.last());
    return initials.toUpper();
}
