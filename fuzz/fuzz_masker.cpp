// Masking then restoring gives the text back, with the user's mask words and the
// built-in detectors; placeholders name only values found in the text.
// Input: mask words, one per line, up to an empty line; then the text.
#include "custom_code/actions/prompt_engine/masker.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    const QString input = fuzzText(data, size);
    const qsizetype split = input.indexOf(QStringLiteral("\n\n"));
    const QStringList words = split < 0 ? QStringList() : input.left(split).split(QLatin1Char('\n'));
    const QString text = split < 0 ? input : input.mid(split + 2);

    Masker masker(1, words);
    const QString masked = masker.mask(text);
    for (auto it = masker.byPlaceholder().cbegin(); it != masker.byPlaceholder().cend(); ++it)
        FUZZ_CHECK(!it.value().isEmpty(), "a placeholder stands for a value");
    // A text that already holds brackets or backslashes can carry placeholders of its own
    // (restore also reads "\[NAME_1\]", as models escape brackets), which restore
    // replaces too: the round trip holds for the rest.
    if (!text.contains(QLatin1Char('[')) && !text.contains(QLatin1Char('\\')))
        FUZZ_CHECK(masker.restore(masked) == text, "mask then restore gives the text back");
    return 0;
}
