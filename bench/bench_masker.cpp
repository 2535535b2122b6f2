// Masking one 1 MB prompt that carries addresses, account, identity, phone and card
// numbers and names, with 0, 10, 100 and 1000 mask words. The masker is made inside
// the timed loop, as each prompt run makes its own. Then restoring the values into that
// masked text as a 1 MB answer (one restore per answer of a run): the time includes
// reading the answer as markdown to find where values may go back.

#include "custom_code/actions/prompt_engine/masker.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

using namespace PromptEngine;

namespace {

// The fixed seed gives the same 1000 distinct words, in the same order, on every run, so figures
// from separate runs compare and a prefix of the list is a stable smaller word set.
QStringList maskWordPool()
{
    static const char *const syllables[] = {"ka", "ri", "mo", "la", "sa", "ne", "to", "vi", "da", "ho",
                                            "mi", "ru", "be", "zo", "fa", "li", "an", "el", "or", "us"};
    static const char *const arabic[] = {"محمد", "فاطمة", "عمر", "ليلى", "يوسف", "مريم", "خالد", "نورة"};
    QRandomGenerator random(7);
    QStringList words;
    while (words.size() < 1000) {
        QString word;
        // Two or three syllables: "ka" and "ri" make "Kari".
        const int parts = 2 + int(random.bounded(2));
        for (int p = 0; p < parts; ++p)
            word += QString::fromLatin1(syllables[random.bounded(20)]);
        word[0] = word[0].toUpper();
        // About one word in ten gets an Arabic first part. A second draw gives a quarter of the
        // others a surname, as in "Kari MOson", so the list mixes scripts and holds names with a
        // space.
        if (random.bounded(10) == 0)
            word = QString::fromUtf8(arabic[random.bounded(8)]) + QLatin1Char(' ') + word;
        else if (random.bounded(4) == 0)
            word += QStringLiteral(" ") + QString::fromLatin1(syllables[random.bounded(20)]).toUpper() + QStringLiteral("son");
        if (!words.contains(word))
            words.append(word);
    }
    return words;
}

// Needs a non-empty name list, since each value sentence draws a name from it. The seed is fixed
// here too.
QString megabytePrompt(const QStringList &names)
{
    static const char *const prose[] = {
        "Please review the attached contract and summarise the payment terms for the board. ",
        "The supplier confirmed delivery for next Tuesday, subject to customs clearance. ",
        "We discussed the quarterly figures (revenue up 4.2%, costs flat) during the call. ",
        "Reference no. 2024-118: the invoice was paid on 12/03 via bank transfer. ",
        "Let me know whether the meeting room on level 3 is free at 10:30. ",
        "تمت الموافقة على الطلب وسيتم إرسال النسخة النهائية غدا. ",
    };
    static const char *const values[] = {
        "Contact {name} at {first}.smith@example.com or +971 50 123 4567. ",
        "Transfer to IBAN GB82 WEST 1234 5698 7654 32 for {name}. ",
        "{name} paid with card 4111 1111 1111 1111, expiry 09/27. ",
        "Emirates ID of {name}: 784-1990-1234567-1, landline 04 123 4567. ",
        "Call {name} on +44 20 7946 0958 or write to ops-team@company.co.uk. ",
        "Account DE89 3704 0044 0532 0130 00 belongs to {name}. ",
    };
    QRandomGenerator random(11);
    QString text;
    text.reserve(1 << 20);
    // The size is taken in UTF-8 bytes, where an Arabic letter counts as two. Converting the whole
    // text is costly, so it is checked once per 200 sentences and the result overshoots by less
    // than one such batch.
    while (text.toUtf8().size() < 1'000'000) {
        for (int i = 0; i < 200; ++i) {
            if (random.bounded(6) == 0) {
                const QString name = names.at(int(random.bounded(qsizetype(names.size()))));
                // For "Kari MOson", {name} becomes the whole name and {first} becomes "kari".
                text += QString::fromUtf8(values[random.bounded(6)])
                            .replace(QStringLiteral("{name}"), name)
                            .replace(QStringLiteral("{first}"), name.section(QLatin1Char(' '), 0, 0).toLower());
            } else {
                text += QString::fromUtf8(prose[random.bounded(6)]);
            }
        }
    }
    return text;
}

void maskPrompt(benchmark::State &state)
{
    // Static, so the text is built once, before timing, and every word count masks the same
    // prompt.
    static const QStringList pool = maskWordPool();
    static const QString prompt = megabytePrompt(pool);
    // Names in the prompt come from the whole pool, so with 10 words most of them are not on the
    // mask list.
    const QStringList words = pool.mid(0, state.range(0));
    const qint64 bytes = prompt.toUtf8().size();
    for (auto _ : state) {
        Masker masker(1, words);
        benchmark::DoNotOptimize(masker.mask(prompt));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB/s"] = benchmark::Counter(double(bytes) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void restoreAnswer(benchmark::State &state)
{
    static const QStringList pool = maskWordPool();
    static const QString prompt = megabytePrompt(pool);
    // One masker serves both steps, because restore() needs the values that mask() replaced;
    // masking stays untimed.
    Masker masker(1, pool.mid(0, 100));
    const QString answer = masker.mask(prompt);
    // Throughput here is based on the masked text, which is what restore() reads, not on the
    // prompt.
    const qint64 bytes = answer.toUtf8().size();
    for (auto _ : state)
        benchmark::DoNotOptimize(masker.restore(answer));
    state.SetBytesProcessed(state.iterations() * bytes);
    // Counts occurrences, not distinct values; [NAME_12] would match.
    state.counters["placeholders"] = double(answer.count(QRegularExpression(QStringLiteral("\\[[A-Z_]+_\\d+\\]"))));
}

} // namespace

// Each Arg arrives as state.range(0); 1000 is the whole pool, and a larger number would add no
// words.
BENCHMARK(maskPrompt)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(restoreAnswer)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
