/*
 * Defines the fixed table of platform slots and maps a free-form platform name to a vendor's model
 * id prefix. The table drives slot resolution in buildDynamicSelectedModels, and the name mapping
 * drives the picker list in filterCuratedModels. Both spell out the vendor prefixes separately, so
 * they must agree: otherwise the picker could offer a model that slot resolution then drops as a
 * foreign pick.
 */
#include "platform_slots.h"

#include <QStringList>

namespace PromptEngine {

// Row order is part of the stored data, because picks are saved under the row index and
// selectedModels is read by it. Moving or inserting a row would attach saved picks to other
// platforms. The number of rows must match platformSlotCount, as a resolved selection is stored
// only at exactly that size.
const QList<PlatformSlot> &platformSlots()
{
    // Each row gives the tile name, the id prefix and the preferred id, which should start with
    // that prefix.
    static const QList<PlatformSlot> slotTable = {
        {QStringLiteral("Claude"), QStringLiteral("anthropic/"), QStringLiteral("anthropic/claude-3.5-sonnet")},
        {QStringLiteral("Gemini"), QStringLiteral("google/"), QStringLiteral("google/gemini-2.0-flash-001")},
        {QStringLiteral("ChatGpt"), QStringLiteral("openai/"), QStringLiteral("openai/gpt-4o")},
        {QStringLiteral("Grok"), QStringLiteral("x-ai/"), QStringLiteral("x-ai/grok-2")},
        {QStringLiteral("Perplexity"), QStringLiteral("perplexity/"), QStringLiteral("perplexity/sonar")},
        {QStringLiteral("Meta"), QStringLiteral("meta-llama/"), QStringLiteral("meta-llama/llama-3.3-70b-instruct")},
        {QStringLiteral("DeepSeek"), QStringLiteral("deepseek/"), QStringLiteral("deepseek/deepseek-chat")},
        {QStringLiteral("Qwen"), QStringLiteral("qwen/"), QStringLiteral("qwen/qwen-2.5-72b-instruct")},
        {QStringLiteral("Kimi"), QStringLiteral("moonshotai/"), QStringLiteral("moonshotai/kimi-k1.5")},
        {QStringLiteral("Mistral"), QStringLiteral("mistralai/"), QStringLiteral("mistralai/mistral-large-2411")},
        {QStringLiteral("MiniMax"), QStringLiteral("minimax/"), QStringLiteral("minimax/minimax-01")},
        {QStringLiteral("MiMo"), QStringLiteral("xiaomi/"), QStringLiteral("xiaomi/mimo-v2.5-pro")},
        {QStringLiteral("Copilot"), QStringLiteral("microsoft/"), QStringLiteral("microsoft/phi-4")},
        {QStringLiteral("GLM"), QStringLiteral("z-ai/"), QStringLiteral("z-ai/glm-4.5-air")},
        {QStringLiteral("Nemotron"), QStringLiteral("nvidia/"), QStringLiteral("nvidia/llama-3.1-nemotron-70b-instruct")},
        {QStringLiteral("Cohere"), QStringLiteral("cohere/"), QStringLiteral("cohere/command-r-plus")},
    };
    return slotTable;
}

// Finds the first rule with a keyword anywhere in the trimmed, lower-cased name. " ChatGpt "
// becomes "chatgpt" and gives "openai/".
QString prefixForPlatformName(const QString &platformName)
{
    struct KeywordRule
    {
        QStringList keywords;
        QString prefix;
    };
    // Tested in this order; "chatgpt" must win over the shorter "gpt", "meta" over "llama".
    static const QList<KeywordRule> rules = {
        {{QStringLiteral("claude"), QStringLiteral("anthropic")}, QStringLiteral("anthropic/")},
        {{QStringLiteral("gemini"), QStringLiteral("google")}, QStringLiteral("google/")},
        {{QStringLiteral("chatgpt"), QStringLiteral("openai"), QStringLiteral("gpt")}, QStringLiteral("openai/")},
        {{QStringLiteral("grok"), QStringLiteral("x-ai")}, QStringLiteral("x-ai/")},
        {{QStringLiteral("perplexity"), QStringLiteral("sonar")}, QStringLiteral("perplexity/")},
        {{QStringLiteral("meta"), QStringLiteral("llama")}, QStringLiteral("meta-llama/")},
        {{QStringLiteral("deepseek")}, QStringLiteral("deepseek/")},
        {{QStringLiteral("qwen"), QStringLiteral("alibaba")}, QStringLiteral("qwen/")},
        {{QStringLiteral("kimi"), QStringLiteral("moonshot")}, QStringLiteral("moonshotai/")},
        {{QStringLiteral("mistral")}, QStringLiteral("mistralai/")},
        {{QStringLiteral("minimax")}, QStringLiteral("minimax/")},
        {{QStringLiteral("mimo"), QStringLiteral("xiaomi")}, QStringLiteral("xiaomi/")},
        {{QStringLiteral("copilot"), QStringLiteral("microsoft")}, QStringLiteral("microsoft/")},
        {{QStringLiteral("glm"), QStringLiteral("zhipu"), QStringLiteral("z-ai")}, QStringLiteral("z-ai/")},
        {{QStringLiteral("nemotron"), QStringLiteral("nvidia")}, QStringLiteral("nvidia/")},
        {{QStringLiteral("cohere")}, QStringLiteral("cohere/")},
    };
    const QString name = platformName.trimmed().toLower();
    // Since keywords match as substrings, an earlier rule beats a later one: "nvidia llama" gives
    // "meta-llama/", because the "llama" rule comes before the "nvidia" one. Check a new keyword
    // against the names that later rules should catch.
    for (const KeywordRule &rule : rules) {
        for (const QString &keyword : rule.keywords) {
            if (name.contains(keyword))
                return rule.prefix;
        }
    }
    // An unknown name is taken as the vendor part itself, so "Example" gives "example/". A blank
    // name gives just "/".
    return name + QLatin1Char('/');
}

} // namespace PromptEngine
