#pragma once

#include <QHash>
#include <QString>

// One key's texts: English and Arabic. An empty text is shown as nothing.
struct TsTranslationEntry
{
    QString en;
    QString ar;
};

// The English/Arabic texts of the generated screens' labels and of the application's own
// texts (names and tooltips of controls, its own messages), by eight-character key.
// Built once, at the first call, and never changed afterwards.
const QHash<QString, TsTranslationEntry> &kTranslationsMap();
