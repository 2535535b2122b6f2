#pragma once

#include "custom_code/actions/prompt_engine/masker_words.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace PromptEngine {

// Replaces sensitive values (e-mail addresses, IBANs, identity numbers, phone numbers,
// payment card numbers and the user's mask words) by placeholders such as "[EMAIL_1]"
// before a prompt leaves the machine, and puts the real values back into the answers.
//
// One masker serves one prompt run of one chat. Within a chat a value keeps its
// placeholder across runs: the mapping is stored per chat in the table "mask_map".
// The run's model calls share the masker (through a shared_ptr) and only restore.
class Masker
{
public:
    // A masker for the chat with no mappings yet. The words are trimmed, blanks and
    // exact duplicates dropped, and ordered longest first.
    Masker(qint64 chatId, const QStringList &words);

    // The masker of one run: null when masking is switched off. Creates the tables
    // when missing, forgets mappings of deleted chats, reads the mask words and the
    // chat's stored mappings. Never fails: each step that fails is logged and skipped.
    static QCoro::Task<std::shared_ptr<Masker>> _loadMasker(qint64 chatId);

    // The note that each answer stamp of the run carries: empty without a masker,
    // otherwise " - Masked: <count>" and how many attachments were sent unmasked.
    static QString _maskStampNote(const Masker *masker, qsizetype count, const QString &mediaPaths);

    // The text with every chosen sensitive value replaced by its placeholder.
    QString mask(const QString &text);
    // A text content masked; in a list of content parts every "text" part masked and
    // every other part unchanged; any other value unchanged.
    QJsonValue maskContent(const QJsonValue &content);
    // The text with every known placeholder (also with backslash-escaped brackets)
    // replaced by its value, written literally, wherever the answer, read as markdown
    // with its values written out, shows that value as text (valuesReadAsText): a
    // placeholder whose value would stand in a link target, an image source, a link
    // definition or an autolink stays as it is.
    QString restore(const QString &text) const;
    // Stores the placeholders created since the last successful save. A failure is
    // logged; the unsaved placeholders are tried again at the next save.
    QCoro::Task<> save();
    // Adds a stored mapping; an ill-formed placeholder or an empty value is ignored.
    void addExisting(const QString &placeholder, const QString &value);

    qint64 chatId() const { return m_chatId; }
    const QStringList &words() const { return m_words; }
    const QHash<QString, QString> &byPlaceholder() const { return m_byPlaceholder; }
    const QHash<QString, QString> &byKey() const { return m_byKey; }
    const QHash<QString, qint64> &counters() const { return m_counters; }
    // Placeholders not stored yet, in order of creation.
    const QStringList &pending() const { return m_pending; }
    // Placeholders that mask() wrote since the masker was made, new or reused, in order.
    const QStringList &used() const { return m_used; }

private:
    // The value key under which one value gets one placeholder within a chat.
    static QString _keyFor(const QString &type, const QString &text);
    QString placeholderFor(const QString &type, const QString &text);

    qint64 m_chatId;
    QStringList m_words;
    QHash<QString, QString> m_byPlaceholder;
    QHash<QString, QString> m_byKey;
    QHash<QString, qint64> m_counters;
    QStringList m_pending;
    QStringList m_used;
    QSet<QString> m_usedSet;
    MaskWordMatcher m_wordMatcher;
    // The database that this run began on; a later switch of user makes save() refuse.
    quint64 m_databaseEpoch;
};

} // namespace PromptEngine
