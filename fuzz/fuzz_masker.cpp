// Masking then restoring gives the text back, with the user's mask words and the
// built-in detectors, wherever the placeholders stand in shown text (restoring leaves
// those in addresses alone); placeholders name only values found in the text, and every
// value is one that the database keeps as it is.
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

// Whether every placeholder of the masked text stands in text that the answer shows.
bool placeholdersAreShownText(const QString &masked)
{
    static const QRegularExpression placeholder(QStringLiteral("\\[[A-Z_]+_\\d+\\]"));
    const QString text = withoutLoneSurrogates(masked);
    const QList<TextSpan> shown = textOutsideAddresses(text);
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool inside = std::any_of(shown.begin(), shown.end(), [&](const TextSpan &span) {
            return span.start <= match.capturedStart() && match.capturedEnd() <= span.end;
        });
        if (!inside)
            return false;
    }
    return true;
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
    // A text that already holds brackets or backslashes can carry placeholders of its own
    // (restore also reads "\[NAME_1\]", as models escape brackets), which restore
    // replaces too: the round trip holds for the rest. One placeholder stands for every
    // form of its value (any case of a name, an IBAN with or without blanks) and gives
    // back the first, so the text comes back exactly only where each value occurs once.
    if (text.contains(QLatin1Char('[')) || text.contains(QLatin1Char('\\')) || !placeholdersAreShownText(masked))
        return 0;
    const QString restored = masker.restore(masked);
    if (eachValueOnce)
        FUZZ_CHECK(withoutLoneSurrogates(restored) == withoutLoneSurrogates(text),
                   "mask then restore gives the text back");
    else
        FUZZ_CHECK(letterAndDigitFolded(restored) == letterAndDigitFolded(text), "mask then restore gives the values back");
    return 0;
}
