#include "masker.h"

#include "app_state.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/request_assembly.h"
#include "custom_code/functions/markdown_plain_text.h"
#include "log_categories.h"
#include "tessel/util/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace PromptEngine {

namespace {

const QString kEmail = QStringLiteral("EMAIL");
const QString kIban = QStringLiteral("IBAN");
const QString kEmiratesId = QStringLiteral("EMIRATES_ID");
const QString kPhone = QStringLiteral("PHONE");
const QString kCard = QStringLiteral("CARD");
const QString kName = QStringLiteral("NAME");

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiDigit(c) || ((u | 32) >= 'a' && (u | 32) <= 'z');
}

QString _digits(QStringView text)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    return digits;
}

qsizetype digitCount(QStringView text)
{
    return std::count_if(text.begin(), text.end(), isAsciiDigit);
}

QString withoutBlanks(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

// ISO 13616: blanks dropped, the first four characters moved to the end, letters read
// as 10 to 35; the whole read as a number must leave 1 when divided by 97.
bool _ibanOk(QStringView text)
{
    QVarLengthArray<char16_t, 40> compact;
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (compact.size() == 34)
            return false;
        char16_t u = c.unicode();
        compact.append(u >= 'a' && u <= 'z' ? char16_t(u - 32) : u);
    }
    if (compact.size() < 15)
        return false;
    int remainder = 0;
    for (qsizetype i = 0; i < compact.size(); ++i) {
        const char16_t u = compact[(i + 4) % compact.size()];
        if (u >= '0' && u <= '9')
            remainder = (remainder * 10 + (u - '0')) % 97;
        else if (u >= 'A' && u <= 'Z')
            remainder = (remainder * 100 + (u - 55)) % 97;
        else
            return false;
    }
    return remainder == 1;
}

bool _intlPhoneOk(QStringView text)
{
    const qsizetype count = digitCount(text);
    return count >= 8 && count <= 15;
}

// Luhn: from the right, every second digit doubled (less 9 above 9); the sum ends in 0.
bool _cardOk(QStringView text)
{
    const qsizetype count = digitCount(text);
    if (count < 13 || count > 19)
        return false;
    int sum = 0;
    bool doubled = false;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (!isAsciiDigit(text[i]))
            continue;
        int d = text[i].unicode() - '0';
        if (doubled) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

struct Detector
{
    const QString &type;
    QRegularExpression pattern;
    bool (*validator)(QStringView);
    bool shrinks;
};

// The built-in detectors, by priority (lower wins); the mask words come after them.
const std::vector<Detector> &detectors()
{
    static const std::vector<Detector> list = [] {
        std::vector<Detector> d;
        d.push_back({kEmail, QRegularExpression(QStringLiteral(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,})")), nullptr, false});
        d.push_back({kIban, QRegularExpression(QStringLiteral(R"((?<![A-Za-z0-9])[A-Z]{2}\d{2}(?:[ ]?[A-Z0-9]){11,30})")), _ibanOk, true});
        d.push_back({kEmiratesId, QRegularExpression(QStringLiteral(R"((?<!\d)784[ \-]?\d{4}[ \-]?\d{7}[ \-]?\d(?!\d))")), nullptr, false});
        d.push_back({kPhone, QRegularExpression(QStringLiteral(R"((?<![\w+])(?:(?:\+|00)971[ \-]?(?:\(0\)[ \-]?)?|0)(?:5\d|[1-9])(?:[ \-]?\d){7}(?!\d))")), nullptr, false});
        d.push_back({kPhone, QRegularExpression(QStringLiteral(R"((?<![\w+])\+\d[\d \-()]{6,20}\d(?!\d))")), _intlPhoneOk, true});
        d.push_back({kCard, QRegularExpression(QStringLiteral(R"((?<![\d\-])(?:\d[ \-]?){12,18}\d(?![\d\-]))")), _cardOk, false});
        for (Detector &detector : d)
            detector.pattern.optimize();
        return d;
    }();
    return list;
}

const int kNameDetector = 6;

const QRegularExpression &_rePh()
{
    static const QRegularExpression re(QStringLiteral(R"(\A\[([A-Z_]+)_(\d+)\]\z)"));
    return re;
}

const QRegularExpression &_reRestore()
{
    static const QRegularExpression re(QStringLiteral(R"(\\?\[([A-Z_]+_\d+)\\?\])"));
    return re;
}

// The regular-expression engine finds nothing at all in a text that holds a lone
// surrogate, which would let every value of such a text through unmasked. Matching runs
// on a copy with each lone surrogate replaced by U+FFFD: same length, same offsets.
// The result is valid UTF-16, so the engine need not check it again at every match.
// Whether any UTF-16 unit is a surrogate, four units at a time.
bool holdsSurrogate(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 word;
        std::memcpy(&word, units + i, sizeof word);
        // A lane is zero exactly where a unit is a surrogate.
        const quint64 lanes = (word & 0xF800F800F800F800ULL) ^ 0xD800D800D800D800ULL;
        if ((lanes - 0x0001000100010001ULL) & ~lanes & 0x8000800080008000ULL)
            return true;
    }
    for (; i < size; ++i) {
        if ((units[i] & 0xF800) == 0xD800)
            return true;
    }
    return false;
}

QString matchableText(const QString &text)
{
    if (!holdsSurrogate(text) || QStringView(text).isValidUtf16())
        return text;
    QString copy = text;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        const QChar c = copy.at(i);
        if (c.isHighSurrogate() && i + 1 < copy.size() && copy.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            copy[i] = QChar::ReplacementCharacter;
    }
    return copy;
}

QStringList preparedWords(const QStringList &words)
{
    QStringList prepared;
    QSet<QString> seen;
    for (const QString &word : words) {
        const QString trimmed = word.trimmed();
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        if (!isStorableMaskWord(trimmed)) {
            // The word itself is sensitive and stays out of the log.
            qCInfo(lcEngine).noquote() << QStringLiteral("Masker: a mask word holding a lone surrogate is ignored");
            continue;
        }
        seen.insert(trimmed);
        prepared.append(trimmed);
    }
    std::stable_sort(prepared.begin(), prepared.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return prepared;
}

// One detected span: UTF-16 offsets (end exclusive), the detector (its index is its
// priority, lower wins; the mask words come last) and, among mask-word hits of one
// start, the word's rank.
struct Hit
{
    qsizetype start;
    qsizetype end;
    int detector;
    int order;
};

// Finds what a scan of the e-mail pattern over the whole text finds, without trying
// every start in every word: each match holds exactly one "@", and the leftmost start
// that can reach that "@" is the beginning of the run of local-part characters before
// it (cut at the end of the previous match); the match, if any, starts there.
void collectEmailHits(const QString &text, const QRegularExpression &pattern, std::vector<Hit> &hits)
{
    const auto isLocalPart = [](QChar c) {
        return isAsciiAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
    };
    qsizetype previousEnd = 0;
    for (qsizetype at = text.indexOf(u'@'); at >= 0; at = text.indexOf(u'@', at + 1)) {
        qsizetype start = at;
        while (start > previousEnd && isLocalPart(text.at(start - 1)))
            --start;
        if (start == at)
            continue;
        const QRegularExpressionMatch match = pattern.match(
            text, start, QRegularExpression::NormalMatch,
            QRegularExpression::AnchorAtOffsetMatchOption | QRegularExpression::DontCheckSubjectStringMatchOption);
        if (match.hasMatch()) {
            hits.push_back(Hit{start, match.capturedEnd(), 0, 0});
            previousEnd = match.capturedEnd();
        }
    }
}

void collectHits(const QString &text, const MaskWordMatcher &words, std::vector<Hit> &hits)
{
    const std::vector<Detector> &list = detectors();
    collectEmailHits(text, list[0].pattern, hits);
    for (int d = 1; d < int(list.size()); ++d) {
        const Detector &detector = list[size_t(d)];
        QRegularExpressionMatchIterator it = detector.pattern.globalMatch(
            text, 0, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype start = match.capturedStart();
            const qsizetype end = match.capturedEnd();
            if (!detector.validator || detector.validator(QStringView(text).mid(start, end - start))) {
                hits.push_back(Hit{start, end, d, 0});
                continue;
            }
            if (!detector.shrinks)
                continue;
            // The longest shorter candidate that ends where an ASCII letter or digit is
            // followed by something else and that passes the check.
            for (qsizetype i = end - 1; i > start; --i) {
                if (!isAsciiAlnum(text.at(i - 1)) || isAsciiAlnum(text.at(i)))
                    continue;
                if (detector.validator(QStringView(text).mid(start, i - start))) {
                    hits.push_back(Hit{start, i, d, 0});
                    break;
                }
            }
        }
    }

    std::vector<MaskWordMatcher::Occurrence> occurrences;
    words.findAll(text, occurrences);
    for (const MaskWordMatcher::Occurrence &o : occurrences)
        hits.push_back(Hit{o.start, o.end, kNameDetector, o.word});
}

// Runs one loading step; a failure is logged and leaves the others to run.
template<typename Step>
void loadStep(Step step)
{
    try {
        step();
    } catch (const std::exception &error) {
        qCInfo(lcEngine).noquote() << QStringLiteral("fireParallel masking: load failed: ") + QString::fromUtf8(error.what());
    }
}

} // namespace

Masker::Masker(qint64 chatId, const QStringList &words)
    : m_chatId(chatId)
    , m_words(preparedWords(words))
    , m_wordMatcher(m_words)
    , m_databaseEpoch(SQLiteManager::databaseEpoch())
{
}

QCoro::Task<std::shared_ptr<Masker>> Masker::_loadMasker(qint64 chatId)
{
    if (!TsAppState::instance().maskingEnabled())
        co_return std::shared_ptr<Masker>();

    loadStep([] {
        SQLiteManager::database().execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS mask_map (chat_id INTEGER NOT NULL, placeholder TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (chat_id, placeholder));"));
    });
    loadStep([] {
        SQLiteManager::database().execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS mask_words (id INTEGER PRIMARY KEY AUTOINCREMENT, word TEXT NOT NULL UNIQUE COLLATE NOCASE);"));
    });
    loadStep([] {
        SQLiteManager::database().execute(
            QStringLiteral("DELETE FROM mask_map WHERE chat_id NOT IN (SELECT id FROM chats);"));
    });
    QStringList words;
    loadStep([&words] {
        const QList<SqlRow> rows = SQLiteManager::database().query(QStringLiteral("SELECT word FROM mask_words;"));
        for (const SqlRow &row : rows)
            words.append(row.value(QStringLiteral("word")).toString());
    });

    auto masker = std::make_shared<Masker>(chatId, words);
    loadStep([&masker, chatId] {
        const QList<SqlRow> rows = SQLiteManager::database().query(
            QStringLiteral("SELECT placeholder, value FROM mask_map WHERE chat_id = ?;"), {chatId});
        for (const SqlRow &row : rows)
            masker->addExisting(row.value(QStringLiteral("placeholder")).toString(),
                                row.value(QStringLiteral("value")).toString());
    });
    co_return masker;
}

QString Masker::_keyFor(const QString &type, const QString &text)
{
    QString normalized;
    if (type == kEmail || type == kName)
        normalized = text.toLower();
    else if (type == kIban)
        normalized = withoutBlanks(text).toUpper();
    else if (type == kEmiratesId || type == kPhone || type == kCard)
        normalized = _digits(text);
    else
        normalized = text;
    return type + QLatin1Char(':') + normalized;
}

void Masker::addExisting(const QString &placeholder, const QString &value)
{
    if (value.isEmpty())
        return;
    const QRegularExpressionMatch match = _rePh().match(placeholder);
    if (!match.hasMatch())
        return;
    bool ok = false;
    const qint64 number = match.captured(2).toLongLong(&ok);
    if (!ok)
        return;
    const QString type = match.captured(1);
    m_byPlaceholder.insert(placeholder, value);
    m_byKey.insert(_keyFor(type, value), placeholder);
    m_counters.insert(type, std::max(m_counters.value(type, 0), number));
}

QString Masker::mask(const QString &text)
{
    if (text.isEmpty())
        return text;
    std::vector<Hit> hits;
    const QString matchable = matchableText(text);
    collectHits(matchable, m_wordMatcher, hits);
    if (hits.empty())
        return text;

    // The higher priority wins an overlap, then the earlier start, then the longer word.
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        if (a.detector != b.detector)
            return a.detector < b.detector;
        if (a.start != b.start)
            return a.start < b.start;
        return a.order < b.order;
    });
    std::map<qsizetype, const Hit *> accepted; // by start; never overlapping
    for (const Hit &hit : hits) {
        auto next = accepted.lower_bound(hit.start);
        if (next != accepted.end() && next->first < hit.end)
            continue;
        if (next != accepted.begin() && std::prev(next)->second->end > hit.start)
            continue;
        accepted.emplace(hit.start, &hit);
    }

    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const auto &[start, hit] : accepted) {
        out.append(QStringView(text).mid(copied, start - copied));
        const QString &type = hit->detector == kNameDetector ? kName : detectors()[size_t(hit->detector)].type;
        // The value as the database keeps it: a lone surrogate has no UTF-8 form, so the
        // value is taken with U+FFFD in its place, as a reloaded masker would have it.
        out.append(placeholderFor(type, matchable.mid(start, hit->end - start)));
        copied = hit->end;
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

QString Masker::placeholderFor(const QString &type, const QString &text)
{
    const QString key = _keyFor(type, text);
    QString placeholder = m_byKey.value(key);
    if (placeholder.isEmpty()) {
        const qint64 n = m_counters.value(type, 0) + 1;
        m_counters.insert(type, n);
        placeholder = QLatin1Char('[') + type + QLatin1Char('_') + QString::number(n) + QLatin1Char(']');
        m_byKey.insert(key, placeholder);
        m_byPlaceholder.insert(placeholder, text);
        m_pending.append(placeholder);
    }
    if (!m_usedSet.contains(placeholder)) {
        m_usedSet.insert(placeholder);
        m_used.append(placeholder);
    }
    return placeholder;
}

QJsonValue Masker::maskContent(const QJsonValue &content)
{
    if (content.isString())
        return mask(content.toString());
    if (!content.isArray())
        return content;
    QJsonArray parts;
    for (const QJsonValue &part : content.toArray()) {
        const QJsonObject object = part.toObject();
        const QJsonValue text = object.value(QStringLiteral("text"));
        if (!part.isObject() || object.value(QStringLiteral("type")) != QJsonValue(QStringLiteral("text"))
            || text.isNull() || text.isUndefined()) {
            parts.append(part);
            continue;
        }
        QJsonObject masked = object;
        masked.insert(QStringLiteral("text"), mask(jsonTextForm(text)));
        parts.append(masked);
    }
    return parts;
}

QString Masker::restore(const QString &text) const
{
    if (text.isEmpty() || m_byPlaceholder.isEmpty() || !text.contains(QLatin1Char('[')))
        return text;
    const QString matchable = matchableText(text);
    struct Found
    {
        qsizetype start;
        qsizetype end;
        const QString *value;
        bool back; // whether its value goes back
    };
    QList<Found> found;
    QRegularExpressionMatchIterator it = _reRestore().globalMatch(
        matchable, 0, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const auto value = m_byPlaceholder.constFind(QLatin1Char('[') + match.captured(1) + QLatin1Char(']'));
        if (value != m_byPlaceholder.constEnd())
            found.append(Found{match.capturedStart(), match.capturedEnd(), &value.value(), true});
    }
    if (found.isEmpty())
        return text;

    // A value goes back only where the answer shows it as text, never into an address: a
    // link target such as "https://host/?d=[EMAIL_1]" would carry it to a host that the
    // model chose. Written out, values change how the answer reads ("[NAME_1]: [PHONE_1]"
    // is a link definition, which shows nothing, where "Ahmed: 0501234567" is a line of
    // text), so the answer is read as it will be, with its values in it. A value that
    // lands in an address stays masked, and the answer is read again, until every value
    // that goes back reads as text; when that takes too long, none goes back.
    constexpr int kReadings = 4;
    for (int reading = 0; reading < kReadings; ++reading) {
        QString answer;
        answer.reserve(text.size());
        QList<TextSpan> values;
        qsizetype copied = 0;
        for (const Found &placeholder : std::as_const(found)) {
            if (!placeholder.back)
                continue;
            answer.append(QStringView(text).mid(copied, placeholder.start - copied));
            values.append(TextSpan{answer.size(), answer.size() + placeholder.value->size()});
            answer.append(*placeholder.value);
            copied = placeholder.end;
        }
        if (values.isEmpty())
            break;
        answer.append(QStringView(text).mid(copied));
        const QList<bool> asText = valuesReadAsText(matchableText(answer), values);
        bool settled = true;
        qsizetype k = 0;
        for (Found &placeholder : found) {
            if (placeholder.back && !asText.at(k++)) {
                placeholder.back = false;
                settled = false;
            }
        }
        if (settled)
            return answer;
    }
    return text;
}

QCoro::Task<> Masker::save()
{
    if (m_pending.isEmpty())
        co_return;
    try {
        if (SQLiteManager::databaseEpoch() != m_databaseEpoch)
            throw SqliteError("the database was switched since this run began");
        SqliteDatabase &db = SQLiteManager::database();
        for (const QString &placeholder : std::as_const(m_pending)) {
            db.execute(QStringLiteral("INSERT OR IGNORE INTO mask_map (chat_id, placeholder, value) VALUES (?, ?, ?);"),
                       {m_chatId, placeholder, m_byPlaceholder.value(placeholder)});
        }
        m_pending.clear();
    } catch (const std::exception &error) {
        qCInfo(lcEngine).noquote() << QStringLiteral("fireParallel masking: save failed: ") + QString::fromUtf8(error.what());
    }
}

QString Masker::_maskStampNote(const Masker *masker, qsizetype count, const QString &mediaPaths)
{
    if (!masker)
        return QString();
    QString note = QStringLiteral(" - Masked: ") + QString::number(count);
    qsizetype unmasked = 0;
    for (const QString &path : splitPaths(mediaPaths)) {
        if (!isInlinedTextExtension(extOf(path)))
            ++unmasked;
    }
    if (unmasked == 1)
        note += QStringLiteral(" (1 attachment not masked)");
    else if (unmasked > 1)
        note += QStringLiteral(" (") + QString::number(unmasked) + QStringLiteral(" attachments not masked)");
    return note;
}

} // namespace PromptEngine
