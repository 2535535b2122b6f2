// Masking then restoring gives the text back, with the user's mask words and the
// built-in detectors, wherever the values stand in shown text (restoring leaves those in
// addresses masked), and puts no value into an address; placeholders name only values
// found in the text, and every value is one that the database keeps as it is.
// Input: mask words, one per line, up to an empty line; then the text.
#include "custom_code/actions/prompt_engine/masker.h"
#include "custom_code/functions/markdown_plain_text.h"
#include "fuzz_support.h"

#include <QRegularExpression>

using namespace PromptEngine;

namespace {

// Letters and digits only, case-folded: equal for two texts that differ only in the
// forms that one placeholder stands for (case of names and e-mail addresses, blanks in
// IBANs, separators in numbers).
QString letterAndDigitFolded(const QString &text)
{
    QString folded;
    for (QChar c : text) {
        if (c.isLetterOrNumber())
            folded += c.toCaseFolded();
    }
    return folded;
}

// The text with each lone surrogate as U+FFFD, as values are kept.
QString withoutLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// A placeholder in an answer as restore reads it: each bracket may carry markdown's
// escaping backslash.
const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\\?\[([A-Z_]+_\d+)\\?\])"));
    return pattern;
}

// Calls found(match, value) for each placeholder of the masker in the masked text, in
// order; any other text in brackets is text.
template<typename Found>
void forEachPlaceholder(const Masker &masker, const QString &masked, Found found)
{
    for (auto it = placeholderPattern().globalMatch(masked); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto value = masker.byPlaceholder().constFind(QLatin1Char('[') + match.captured(1) + QLatin1Char(']'));
        if (value != masker.byPlaceholder().constEnd())
            found(match, *value);
    }
}

// The masked text with every placeholder written out as its value, and where the values
// stand in it.
QString writtenOut(const Masker &masker, const QString &masked, QList<TextSpan> &values)
{
    QString out;
    qsizetype copied = 0;
    forEachPlaceholder(masker, masked, [&](const QRegularExpressionMatch &match, const QString &value) {
        out += QStringView(masked).mid(copied, match.capturedStart() - copied);
        values.append(TextSpan{out.size(), out.size() + value.size()});
        out += value;
        copied = match.capturedEnd();
    });
    out += QStringView(masked).mid(copied);
    return out;
}

// Where restore put values back into the masked text: each placeholder of it is either
// still there or replaced by its value.
QList<TextSpan> valuesPutBack(const Masker &masker, const QString &masked, const QString &restored)
{
    QList<TextSpan> values;
    qsizetype at = 0;
    qsizetype copied = 0;
    forEachPlaceholder(masker, masked, [&](const QRegularExpressionMatch &match, const QString &value) {
        at += match.capturedStart() - copied;
        copied = match.capturedEnd();
        if (QStringView(restored).mid(at, match.capturedLength()) == match.capturedView()) {
            at += match.capturedLength();
            return;
        }
        FUZZ_CHECK(QStringView(restored).mid(at, value.size()) == value, "a placeholder stays or gives its value");
        values.append(TextSpan{at, at + value.size()});
        at += value.size();
    });
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    const QString input = fuzzText(data, size);
    const qsizetype split = input.indexOf(QStringLiteral("\n\n"));
    const QStringList words = split < 0 ? QStringList() : input.left(split).split(QLatin1Char('\n'));
    const QString text = split < 0 ? input : input.mid(split + 2);

    Masker masker(1, words);
    const QString masked = masker.mask(text);
    bool eachValueOnce = true;
    for (auto it = masker.byPlaceholder().cbegin(); it != masker.byPlaceholder().cend(); ++it) {
        FUZZ_CHECK(!it.value().isEmpty(), "a placeholder stands for a value");
        FUZZ_CHECK(QString::fromUtf8(it.value().toUtf8()) == it.value(), "the database keeps the value as it is");
        eachValueOnce = eachValueOnce && masked.count(it.key()) <= 1;
    }
    const QString restored = masker.restore(masked);
    // A text that already holds placeholders of its own (restore also reads "\[NAME_1\]",
    // as models escape brackets) gets those replaced too: the properties hold for the rest.
    static const QRegularExpression ownPlaceholder(QStringLiteral(R"(\[[A-Z_]+_\d+\])"));
    if (withoutLoneSurrogates(text).contains(ownPlaceholder))
        return 0;
    // Read as restore reads them: a lone surrogate hides every match from the engine.
    const QString maskedText = withoutLoneSurrogates(masked);
    const QString restoredText = withoutLoneSurrogates(restored);
    // Nothing of the user's goes into an address: every value put back reads as text.
    for (const bool asText : valuesReadAsText(restoredText, valuesPutBack(masker, maskedText, restoredText)))
        FUZZ_CHECK(asText, "a value put back reads as text");
    // Nothing is lost where no value would stand in an address: when the answer with all
    // its values written out reads each as text, restore gives exactly that.
    QList<TextSpan> values;
    const QString full = writtenOut(masker, maskedText, values);
    const QList<bool> asText = valuesReadAsText(full, values);
    if (std::all_of(asText.begin(), asText.end(), [](bool b) { return b; }))
        FUZZ_CHECK(restoredText == full, "every value that reads as text goes back");
    // One placeholder stands for every form of its value (any case of a name, an IBAN
    // with or without blanks) and gives back the first, so the text comes back exactly
    // only where each value occurs once; a backslash before a placeholder reads as
    // markdown's escape of its bracket and goes with it.
    if (text.contains(QLatin1Char('\\')))
        return 0;
    if (eachValueOnce)
        FUZZ_CHECK(full == withoutLoneSurrogates(text), "mask then restore gives the text back");
    else
        FUZZ_CHECK(letterAndDigitFolded(full) == letterAndDigitFolded(text), "mask then restore gives the values back");
    return 0;
}
