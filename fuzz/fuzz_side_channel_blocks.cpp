// The facts and title blocks that an answer may carry, and the cleaning of what they
// propose: any answer gives well-formed lines, and the cleaned texts keep their bounds
// and never end in half a surrogate pair. Answers arrive as UTF-8, so the input is
// read as UTF-8 (malformed bytes become U+FFFD) and never holds a lone surrogate.
#include "custom_code/actions/prompt_engine/side_channel_blocks.h"
#include "fuzz_support.h"

using namespace PromptEngine;

namespace {

bool endsInHalfAPair(const QString &text)
{
    return !text.isEmpty() && text.back().isHighSurrogate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const OrvaneBlocks blocks = extractOrvaneBlocks(answer);
    FUZZ_CHECK(blocks.text.size() <= answer.size(), "blocks only take text away");
    FUZZ_CHECK(blocks.title == blocks.title.trimmed(), "the title is trimmed");
    for (const QString &line : blocks.factLines) {
        FUZZ_CHECK(!line.isEmpty() && line == line.trimmed() && !line.contains(QLatin1Char('\n')), "one trimmed line");
        const FactCommand command = parseFactCommand(line);
        FUZZ_CHECK(command.id >= 0, "no negative fact id");
        const QString fact = cleanFactText(command.text);
        FUZZ_CHECK(fact.size() <= 300 && !endsInHalfAPair(fact), "a fact keeps its bound");
        FUZZ_CHECK(cleanFactText(fact) == fact, "a clean fact stays as it is");
    }
    const QString title = cleanChatTitle(blocks.title.isEmpty() ? answer : blocks.title);
    FUZZ_CHECK(title.size() <= 61, "a title keeps its bound");
    FUZZ_CHECK(!title.contains(QLatin1Char('\n')) && !title.contains(QLatin1Char('\r')), "a title is one line");
    FUZZ_CHECK(!(title.size() == 61 && title.at(59).isHighSurrogate()), "a cut title keeps whole characters");
    return 0;
}
