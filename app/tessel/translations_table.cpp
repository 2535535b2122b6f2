#include "translations_table.h"

const QHash<QString, TsTranslationEntry> &kTranslationsMap()
{
    static const QHash<QString, TsTranslationEntry> table = {
        {QStringLiteral("13qypld3"), {QStringLiteral("Projects"), QStringLiteral("المشاريع")}},
        {QStringLiteral("bn8ijwle"), {QStringLiteral("English"), QStringLiteral("English")}},
        {QStringLiteral("t3po47i9"), {QStringLiteral("Arabic"), QStringLiteral("العربية")}},
    };
    return table;
}
