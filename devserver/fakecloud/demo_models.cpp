/*
 * Plays the part of a model provider without calling any model: it looks up the requested model in
 * a fixed list, makes up an answer from the prompt and returns it as a script of waits and writes.
 * completion() is the way in and picks a text, picture, sound or plain JSON reply from the model's
 * id and the stream flag. Texts, splits and pauses are derived from the request alone, so the same
 * request plays out the same way within a run. m_paceMs scales the pauses, and at 0 the replies
 * come without waiting. Prices per token turn rough token counts into the usage that ends each
 * reply.
 */
#include "demo_models.h"

#include "model_routing_service.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace fakecloud {

namespace {

// Content is either a plain text or an array of parts. A part without text, such as a picture,
// adds an empty line: "a", a picture and "b" give "a", a blank line and "b". Anything else gives
// an empty text.
QString textOf(const QJsonValue &content)
{
    if (content.isString())
        return content.toString();
    QStringList texts;
    for (const QJsonValue &part : content.toArray())
        texts.append(part.toObject().value(QStringLiteral("text")).toString());
    return texts.join(QLatin1Char('\n'));
}

// Everything the request sends as text, for a rough token count (about four characters a token).
int promptTokens(const QJsonObject &body)
{
    // Messages of every role count, not only the user's.
    qsizetype characters = 0;
    for (const QJsonValue &message : body.value(QStringLiteral("messages")).toArray())
        characters += textOf(message.toObject().value(QStringLiteral("content"))).size();
    // The 1 added keeps an empty request from counting as zero tokens: 10 characters give 10 / 4 +
    // 1 = 3. The cap is applied before the cast, so a huge request cannot overflow the int.
    return int(qMin<qsizetype>(characters / 4 + 1, 1000000));
}

// Only a system message can ask for a title; the same tag typed by the user has no effect.
bool asksForTitle(const QJsonObject &body)
{
    for (const QJsonValue &message : body.value(QStringLiteral("messages")).toArray()) {
        const QJsonObject object = message.toObject();
        if (object.value(QStringLiteral("role")).toString() == QLatin1String("system")
            && textOf(object.value(QStringLiteral("content"))).contains(QLatin1String("<orvane_title>")))
            return true;
    }
    return false;
}

// Mostly Arabic letters.
bool isArabic(const QString &text)
{
    // Digits, spaces and punctuation count for neither side. A tie goes to Arabic, but at least
    // one Arabic letter is needed, so a prompt of digits alone gets the English answer.
    int arabic = 0;
    int other = 0;
    for (const QChar c : text) {
        if (!c.isLetter())
            continue;
        if (c.script() == QChar::Script_Arabic)
            ++arabic;
        else
            ++other;
    }
    return arabic > 0 && arabic >= other;
}

// The prompt on one line, cut to a length that keeps every reply short.
QString excerpt(const QString &prompt)
{
    constexpr qsizetype limit = 160;
    QString line = prompt.simplified();
    if (line.size() <= limit)
        return line;
    // Lengths are in UTF-16 units, where an emoji takes two. If the cut would fall between the
    // halves of such a pair, it moves back to 159 so that no broken character is sent.
    qsizetype cut = limit;
    if (line.at(cut - 1).isHighSurrogate())
        --cut;
    return line.left(cut).trimmed() + QStringLiteral("…");
}

// The first few words of the prompt, as a chat title.
QString titleFrom(const QString &prompt)
{
    // simplified() also turns line breaks into spaces, so the title is one line. A prompt of fewer
    // than five words is used whole, and an empty one gets the fixed title.
    const QStringList words = prompt.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString title = words.mid(0, 5).join(QLatin1Char(' '));
    return title.isEmpty() ? QStringLiteral("Demo chat") : title;
}

// Fixed notation, because small numbers such as 3e-06 would otherwise come out with an exponent.
// 3e-6 is first "0.0000030000" and then "0.000003". Ten decimals are enough for the cheapest price
// in the list, 0.02e-6.
QString priceText(double dollarsPerToken)
{
    QString text = QString::number(dollarsPerToken, 'f', 10);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // The point ends the loop above, so zeros before it survive: a price of 0 goes from
    // "0.0000000000" to "0." and then to "0".
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Two decimals suffice for the listed prices: 0.02e-6 a token shows as "$0.02".
QString perMillion(double dollarsPerToken)
{
    return QStringLiteral("$") + QString::number(dollarsPerToken * 1e6, 'f', 2);
}

// Takes the usage object out of a stream chunk, so that whole and streamed replies report it in
// the same shape. At 3e-6 and 15e-6 dollars a token, 100 prompt and 50 completion tokens cost
// 0.0003 + 0.00075 = 0.00105 dollars.
QJsonObject usageOf(const DemoModels::Model &model, int prompt, int completion)
{
    const double cost = prompt * model.promptPrice + completion * model.completionPrice;
    return sse::usageChunk(prompt, completion, cost).value(QStringLiteral("usage")).toObject();
}

// The chunk after the last choice chunk, carrying `usage`.
QJsonObject usageChunkOf(const QJsonObject &usage, const QString &provider, const QString &modelId)
{
    // The zeros only give the chunk its shape; the next line replaces them with the real usage.
    QJsonObject chunk = sse::usageChunk(0, 0, 0);
    chunk.insert(QStringLiteral("usage"), usage);
    return sse::served(chunk, provider, modelId);
}

// One whole (not streamed) chat-completions reply.
QJsonObject wholeReply(const DemoModels::Model &model, const QJsonObject &message, const QJsonObject &usage)
{
    QJsonObject choice{{QStringLiteral("index"), 0},
                       {QStringLiteral("finish_reason"), QStringLiteral("stop")},
                       {QStringLiteral("message"), message}};
    // The id comes from the global generator and not from the request's seed, so it is the one
    // part of the reply that differs when a request is repeated.
    return {{QStringLiteral("id"), QStringLiteral("gen-demo-%1").arg(QRandomGenerator::global()->generate())},
            {QStringLiteral("object"), QStringLiteral("chat.completion")},
            {QStringLiteral("provider"), DemoModels::providerFor(model.id)},
            {QStringLiteral("model"), model.id},
            {QStringLiteral("choices"), QJsonArray{choice}},
            {QStringLiteral("usage"), usage}};
}

// A whole JSON reply after a pause.
ReplyScript replyAfter(int pauseMs, const QJsonObject &reply)
{
    // Serialised first because Content-Length needs the size in bytes, which for Arabic text is
    // larger than the number of characters.
    const QByteArray json = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    ReplyScript script;
    // The wait comes before the head, so the client sees nothing at all, not even a status, until
    // the pause is over.
    if (pauseMs > 0)
        script.wait(pauseMs);
    script.head(200, {{"Content-Type", "application/json"}, {"Content-Length", QByteArray::number(json.size())}});
    return script.write(json);
}

// Pieces of one or two words, whitespace kept with the word before it.
QStringList smallPieces(const QString &text, QRandomGenerator &random)
{
    // Trailing whitespace is taken greedily, so leading whitespace is matched only at the very
    // start of the text. Joined again, the pieces give the text exactly, line breaks of the table
    // included. A text of whitespace alone gives no pieces.
    static const QRegularExpression word(QStringLiteral("\\s*\\S+\\s*"));
    QStringList pieces;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        QString piece = it.next().captured();
        // About one word in three takes the next one along. hasNext() is asked first, so the last
        // word neither draws a number nor reads past the end.
        if (it.hasNext() && random.bounded(3) == 0)
            piece += it.next().captured();
        pieces.append(piece);
    }
    return pieces;
}

// Depends on the model and the last user text only. The same prompt sent to two models therefore
// runs at different rhythms, while earlier messages or a token limit change nothing.
quint32 seedOf(const QJsonObject &body)
{
    return quint32(qHash(body.value(QStringLiteral("model")).toString())
                   ^ qHash(ModelRoutingService::lastUserText(body)));
}

} // namespace

// Each entry is id, name, context length and the prompt and completion prices in dollars per
// token, written as the price per million times 1e-6. The id carries meaning: "image" or "audio"
// in it selects the kind of reply, and the part before the slash selects the provider. The order
// matters as well, since catalogue() dates the entries by position. The ids in the second list all
// occur in the first and must be spelled the same.
DemoModels::DemoModels()
    : m_models{
          {QStringLiteral("anthropic/claude-3.5-sonnet"), QStringLiteral("Claude 3.5 Sonnet"), 200000, 3e-6, 15e-6},
          {QStringLiteral("anthropic/claude-3-haiku"), QStringLiteral("Claude 3 Haiku"), 200000, 0.25e-6, 1.25e-6},
          {QStringLiteral("google/gemini-2.0-flash-001"), QStringLiteral("Gemini 2.0 Flash"), 1048576, 0.1e-6, 0.4e-6},
          {imageModelId(), QStringLiteral("Gemini 2.5 Flash Image"), 32768, 0.3e-6, 2.5e-6},
          {QStringLiteral("openai/gpt-4o"), QStringLiteral("GPT-4o"), 128000, 2.5e-6, 10e-6},
          {QStringLiteral("openai/gpt-4o-mini"), QStringLiteral("GPT-4o mini"), 128000, 0.15e-6, 0.6e-6},
          {audioModelId(), QStringLiteral("GPT-4o Audio"), 128000, 2.5e-6, 10e-6},
          {QStringLiteral("x-ai/grok-2"), QStringLiteral("Grok 2"), 131072, 2e-6, 10e-6},
          {QStringLiteral("perplexity/sonar"), QStringLiteral("Sonar"), 127072, 1e-6, 1e-6},
          {QStringLiteral("perplexity/sonar-pro"), QStringLiteral("Sonar Pro"), 200000, 3e-6, 15e-6},
          {QStringLiteral("meta-llama/llama-3.3-70b-instruct"), QStringLiteral("Llama 3.3 70B Instruct"), 131072,
           0.13e-6, 0.4e-6},
          {QStringLiteral("meta-llama/llama-3.1-8b-instruct"), QStringLiteral("Llama 3.1 8B Instruct"), 131072,
           0.02e-6, 0.05e-6},
          {QStringLiteral("deepseek/deepseek-chat"), QStringLiteral("DeepSeek V3"), 163840, 0.3e-6, 0.88e-6},
          {QStringLiteral("deepseek/deepseek-r1"), QStringLiteral("DeepSeek R1"), 163840, 0.5e-6, 2.18e-6},
          {QStringLiteral("qwen/qwen-2.5-72b-instruct"), QStringLiteral("Qwen2.5 72B Instruct"), 32768, 0.12e-6,
           0.39e-6},
          {QStringLiteral("moonshotai/kimi-k1.5"), QStringLiteral("Kimi k1.5"), 131072, 0.5e-6, 2e-6},
          {QStringLiteral("mistralai/mistral-large-2411"), QStringLiteral("Mistral Large 2411"), 131072, 2e-6, 6e-6},
          {QStringLiteral("mistralai/mistral-small-3.1-24b-instruct"), QStringLiteral("Mistral Small 3.1 24B"), 131072,
           0.05e-6, 0.1e-6},
          {QStringLiteral("minimax/minimax-01"), QStringLiteral("MiniMax-01"), 1000192, 0.2e-6, 1.1e-6},
          {QStringLiteral("xiaomi/mimo-v2.5-pro"), QStringLiteral("MiMo V2.5 Pro"), 262144, 0.4e-6, 1.6e-6},
          {QStringLiteral("microsoft/phi-4"), QStringLiteral("Phi 4"), 16384, 0.06e-6, 0.14e-6},
          {QStringLiteral("z-ai/glm-4.5-air"), QStringLiteral("GLM 4.5 Air"), 131072, 0.2e-6, 1.1e-6},
          {QStringLiteral("nvidia/llama-3.1-nemotron-70b-instruct"), QStringLiteral("Llama 3.1 Nemotron 70B Instruct"),
           131072, 0.12e-6, 0.3e-6},
          {QStringLiteral("cohere/command-r-plus"), QStringLiteral("Command R+"), 128000, 2.5e-6, 10e-6},
          {QStringLiteral("cohere/command-r"), QStringLiteral("Command R"), 128000, 0.15e-6, 0.6e-6},
      },
      m_zdrModelIds{
          QStringLiteral("anthropic/claude-3.5-sonnet"),
          QStringLiteral("anthropic/claude-3-haiku"),
          QStringLiteral("google/gemini-2.0-flash-001"),
          QStringLiteral("openai/gpt-4o"),
          QStringLiteral("openai/gpt-4o-mini"),
          QStringLiteral("meta-llama/llama-3.3-70b-instruct"),
          QStringLiteral("deepseek/deepseek-chat"),
          QStringLiteral("qwen/qwen-2.5-72b-instruct"),
          QStringLiteral("mistralai/mistral-large-2411"),
          QStringLiteral("microsoft/phi-4"),
          QStringLiteral("nvidia/llama-3.1-nemotron-70b-instruct"),
          QStringLiteral("cohere/command-r-plus"),
      }
{
}

// The id must match exactly, upper and lower case included. The pointer leads into m_models, so it
// holds only as long as that list is unchanged; nullptr means the model is not offered.
const DemoModels::Model *DemoModels::find(const QString &modelId) const
{
    for (const Model &model : m_models) {
        if (model.id == modelId)
            return &model;
    }
    return nullptr;
}

bool DemoModels::serves(const QString &modelId) const
{
    return find(modelId) != nullptr;
}

// The list is built afresh on each call from m_models, in the same order.
QJsonArray DemoModels::catalogue() const
{
    QJsonArray entries;
    qint64 created = 1735689600; // 2025-01-01
    for (const Model &model : m_models) {
        const QString lower = model.id.toLower();
        // "image" is tested before "audio", the same precedence as in completion(), so the
        // catalogue promises the kind of output that a request then gets.
        const QStringList output = lower.contains(QLatin1String("image"))
            ? QStringList{QStringLiteral("image"), QStringLiteral("text")}
            : lower.contains(QLatin1String("audio")) ? QStringList{QStringLiteral("text"), QStringLiteral("audio")}
                                                     : QStringList{QStringLiteral("text")};
        entries.append(QJsonObject{
            {QStringLiteral("id"), model.id},
            {QStringLiteral("name"), model.name},
            {QStringLiteral("created"), created},
            {QStringLiteral("description"), QStringLiteral("%1, answered by the local dev server.").arg(model.name)},
            {QStringLiteral("context_length"), model.contextLength},
            {QStringLiteral("architecture"),
             QJsonObject{{QStringLiteral("modality"), QStringLiteral("text->") + output.join(QLatin1Char('+'))},
                         {QStringLiteral("input_modalities"), QJsonArray{QStringLiteral("text"), QStringLiteral("image")}},
                         {QStringLiteral("output_modalities"), QJsonArray::fromStringList(output)}}},
            {QStringLiteral("pricing"), QJsonObject{{QStringLiteral("prompt"), priceText(model.promptPrice)},
                                                    {QStringLiteral("completion"), priceText(model.completionPrice)}}},
            {QStringLiteral("top_provider"), QJsonObject{{QStringLiteral("context_length"), model.contextLength},
                                                         {QStringLiteral("is_moderated"), false}}},
        });
        // Nine days per entry give every model its own date, later ones in the list being newer:
        // the second is at 1735689600 + 777600 = 1736467200.
        created += 86400 * 9;
    }
    return entries;
}

// The vendor is the part before the first slash. Known vendors serve their own models; for others,
// such as "meta-llama", a provider is picked from a short list.
QString DemoModels::providerFor(const QString &modelId)
{
    const QString vendor = modelId.section(QLatin1Char('/'), 0, 0).toLower();
    static const QHash<QString, QString> ownProviders{
        {QStringLiteral("anthropic"), QStringLiteral("Anthropic")},
        {QStringLiteral("google"), QStringLiteral("Google Vertex")},
        {QStringLiteral("openai"), QStringLiteral("OpenAI")},
        {QStringLiteral("x-ai"), QStringLiteral("xAI")},
        {QStringLiteral("perplexity"), QStringLiteral("Perplexity")},
        {QStringLiteral("mistralai"), QStringLiteral("Mistral")},
        {QStringLiteral("cohere"), QStringLiteral("Cohere")},
    };
    if (const auto own = ownProviders.constFind(vendor); own != ownProviders.constEnd())
        return *own;
    static const QStringList openWeights{QStringLiteral("DeepInfra"), QStringLiteral("Together"),
                                         QStringLiteral("Fireworks"), QStringLiteral("Parasail")};
    // The choice follows from the id's hash, so a model keeps its provider from one reply to the
    // next. Adding a name to the list changes the divisor and may move existing models.
    return openWeights.at(int(qHash(modelId) % quint32(openWeights.size())));
}

// An unlisted model is shown by its raw id, with context length and price 0. completion() and
// costOf() look the model up first, so they get here only with a listed one.
QString DemoModels::answerText(const QJsonObject &body) const
{
    const QString modelId = body.value(QStringLiteral("model")).toString();
    const Model *model = find(modelId);
    const QString name = model ? model->name : modelId;
    const QString context = QLocale(QLocale::English).toString(model ? model->contextLength : 0);
    const QString price = perMillion(model ? model->promptPrice : 0);
    const QString provider = providerFor(modelId);
    const QString prompt = ModelRoutingService::lastUserText(body);
    // Empty parts are skipped because splitting an empty text still gives one part; an empty
    // prompt thus counts 0 words.
    const QString words = QString::number(prompt.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts).size());

    QString answer;
    if (isArabic(prompt)) {
        // All six values go into one arg() call, which replaces the markers in a single pass. With
        // chained calls, a "%4" typed in the prompt would be taken for a marker and filled in by a
        // later call.
        answer = QStringLiteral("**إجابة تجريبية من %1** عبر %2\n\n"
                                "سألت: «%3»\n\n"
                                "هذه الإجابة من خادم التطوير المحلي، فلم يُستدعَ أي نموذج حقيقي ولم يُرسَل شيء خارج جهازك. "
                                "وهذا جدول صغير يبيّن كيف تظهر الجداول في الإجابات:\n\n"
                                "| البند | القيمة |\n"
                                "|---|---|\n"
                                "| النموذج | %1 |\n"
                                "| المزوّد | %2 |\n"
                                "| طول السياق | %4 رمز |\n"
                                "| سعر مليون رمز من السؤال | %5 |\n"
                                "| عدد كلمات السؤال | %6 |\n\n"
                                "اكتب سؤالاً آخر لترى الإجابات تتوالى من جديد.")
                     .arg(name, provider, excerpt(prompt), context, price, words);
    } else {
        answer = QStringLiteral("**Demo answer from %1** via %2\n\n"
                                "You asked: \"%3\"\n\n"
                                "This reply comes from the local dev server: no real model was called and nothing "
                                "left your machine. Here is a small table to show how tables look in an answer:\n\n"
                                "| Item | Value |\n"
                                "|---|---|\n"
                                "| Model | %1 |\n"
                                "| Provider | %2 |\n"
                                "| Context length | %4 tokens |\n"
                                "| Price per million prompt tokens | %5 |\n"
                                "| Words in your prompt | %6 |\n\n"
                                "Ask something else to watch the panes fill again.")
                     .arg(name, provider, excerpt(prompt), context, price, words);
    }
    // The title goes at the very end, so the tags count towards the answer's length and are the
    // first thing a token limit cuts off.
    if (asksForTitle(body))
        answer += QStringLiteral("\n\n<orvane_title>%1</orvane_title>").arg(titleFrom(prompt));
    return answer;
}

// Gives `count` pauses around m_paceMs * scale. The generator is its own, started from the
// request's seed, so the pauses do not depend on how many numbers the splitting of the text has
// drawn.
QList<int> DemoModels::gaps(int count, const QJsonObject &body, int scale) const
{
    QRandomGenerator random(seedOf(body));
    QList<int> result;
    const int mean = m_paceMs * scale;
    // The upper bound is exclusive, hence the 1 added: a mean of 20 gives 10 to 30 ms. A mean of 0
    // is handled apart, giving zeros that the callers skip.
    for (int i = 0; i < count; ++i)
        result.append(mean == 0 ? 0 : int(random.bounded(mean / 2, mean * 3 / 2 + 1)));
    return result;
}

// The order of the tests matters: the model is looked up first, then picture models are split off
// before the stream flag is read, then sound, then text.
ReplyScript DemoModels::completion(const QJsonObject &body) const
{
    const Model *model = find(body.value(QStringLiteral("model")).toString());
    if (!model)
        return ReplyScript::json(404, {{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"),
                                                                               QStringLiteral("Unknown model")},
                                                                              {QStringLiteral("code"), 404}}}});
    const QString lower = model->id.toLower();
    // Picture models get a whole JSON reply even when the request asks for a stream.
    if (lower.contains(QLatin1String("image")))
        return imageReply(body, *model);
    const bool stream = body.value(QStringLiteral("stream")).toBool();
    // Sound is sent only as a stream. Without the flag, a sound model falls through to the plain
    // text reply below.
    if (stream && lower.contains(QLatin1String("audio")))
        return audioReply(body, *model);
    if (stream)
        return textReply(body, *model);
    const QString answer = answerText(body);
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), answer}};
    // The pause is the same 8 paces that textReply() waits before its first piece. Completion
    // tokens are estimated like the prompt's, four characters each plus one.
    return replyAfter(m_paceMs * 8,
                      wholeReply(*model, message, usageOf(*model, promptTokens(body), int(answer.size() / 4) + 1)));
}

// Prices a request without building its reply, by the same sum as usageOf(). An unlisted model
// costs 0.
double DemoModels::costOf(const QJsonObject &body) const
{
    const Model *model = find(body.value(QStringLiteral("model")).toString());
    if (!model)
        return 0;
    // 1290 is the token count that imageReply() reports for a picture, so the two numbers must
    // change together.
    const int completion = model->id.toLower().contains(QLatin1String("image")) ? 1290
                                                                               : int(answerText(body).size() / 4) + 1;
    return promptTokens(body) * model->promptPrice + completion * model->completionPrice;
}

// Streams the answer piece by piece and closes with the finish reason, the usage and the end mark.
ReplyScript DemoModels::textReply(const QJsonObject &body, const Model &model) const
{
    const QString answer = answerText(body);
    QRandomGenerator random(seedOf(body));
    QStringList pieces = smallPieces(answer, random);
    // A request's token limit cuts the answer short, as a real model stops at it
    // (a piece stands for a token here).
    const qsizetype limit = body.value(QStringLiteral("max_tokens")).toInteger(-1);
    // A missing or non-numeric max_tokens reads as -1 and means no limit, while 0 is a real limit
    // that leaves no pieces. Of 40 pieces, a limit of 10 sends 10; a limit of 40 cuts nothing.
    const bool cut = limit >= 0 && limit < pieces.size();
    if (cut)
        pieces = pieces.first(limit);
    // Made after the cut, so that there is exactly one pause for each piece left; the loop below
    // indexes both lists together.
    const QList<int> pauses = gaps(int(pieces.size()), body);
    const QString provider = providerFor(model.id);

    ReplyScript script;
    script.head(200, sse::streamHeaders());
    // Here the head goes out before the wait, unlike in replyAfter(), so the client sees the
    // stream open at once and then waits for text.
    if (m_paceMs > 0)
        script.wait(m_paceMs * 8); // the model "thinks" before its first token
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        script.chunk(sse::event(sse::served(sse::contentChunk(pieces.at(i)), provider, model.id)));
        if (pauses.at(i) > 0)
            script.wait(pauses.at(i));
    }
    // A cut answer is billed by the pieces sent, so the count equals the limit that was asked for.
    // A full answer uses the estimate of four characters a token.
    const int completion = cut ? int(pieces.size()) : int(answer.size() / 4) + 1;
    const QJsonObject usage = usageOf(model, promptTokens(body), completion);
    const QString reason = cut ? QStringLiteral("length") : QStringLiteral("stop");
    // The order is part of the protocol: the finish reason ends the choice, the usage comes after
    // the last choice, and the end mark is the last event before the chunked body is closed.
    return script.chunk(sse::event(sse::served(sse::finishChunk(reason), provider, model.id)))
        .chunk(sse::event(usageChunkOf(usage, provider, model.id)))
        .chunk(sse::done())
        .endChunks();
}

// The picture and the caption depend on the prompt alone; the model only affects the price, the
// name and the provider.
ReplyScript DemoModels::imageReply(const QJsonObject &body, const Model &model) const
{
    const QString prompt = ModelRoutingService::lastUserText(body);
    const QString caption = isArabic(prompt) ? QStringLiteral("إليك صورة تجريبية لطلبك: «%1»").arg(excerpt(prompt))
                                             : QStringLiteral("Here is a demo picture for: \"%1\"").arg(excerpt(prompt));
    // The PNG travels inside the JSON as a data URL, so the client needs no second request to
    // fetch it.
    const QString url = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(imagePng(prompt).toBase64());
    const QJsonObject message{
        {QStringLiteral("role"), QStringLiteral("assistant")},
        {QStringLiteral("content"), caption},
        {QStringLiteral("images"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("image_url")},
                                                          {QStringLiteral("image_url"),
                                                           QJsonObject{{QStringLiteral("url"), url}}}}}},
    };
    // Drawing takes a while.
    return replyAfter(m_paceMs * 30, wholeReply(model, message, usageOf(model, promptTokens(body), 1290)));
}

// Sends the same short chime for every request, with the transcript spread over the same eight
// events as the sound.
ReplyScript DemoModels::audioReply(const QJsonObject &body, const Model &model) const
{
    const QString prompt = ModelRoutingService::lastUserText(body);
    const QString transcript = isArabic(prompt)
        ? QStringLiteral("إليك نغمة قصيرة لطلبك: «%1»").arg(excerpt(prompt))
        : QStringLiteral("Here is a short chime for your request: \"%1\"").arg(excerpt(prompt));
    const QByteArray pcm = audioPcm();
    constexpr int pieces = 8;
    // Clearing the lowest bit keeps the size even, as a 2-byte sample split between events would
    // turn into noise. The clip has 50400 bytes: 50400 / 8 + 1 = 6301, rounded down to 6300, and
    // eight of those are the whole clip. Work this out again when the clip's length changes.
    const qsizetype pieceBytes = (pcm.size() / pieces + 1) & ~qsizetype(1); // whole samples
    const QStringList words = transcript.split(QLatin1Char(' '));
    const QList<int> pauses = gaps(pieces, body, 3); // larger pieces than text deltas
    const QString provider = providerFor(model.id);

    ReplyScript script;
    script.head(200, sse::streamHeaders());
    if (m_paceMs > 0)
        script.wait(m_paceMs * 8);
    for (int i = 0; i < pieces; ++i) {
        // Multiplying before dividing makes each piece start where the last one ended, so no word
        // is lost or repeated. With 10 words, the first four pieces take 1, 1, 1 and 2 words.
        const qsizetype from = words.size() * i / pieces;
        const qsizetype to = words.size() * (i + 1) / pieces;
        QString said = words.mid(from, to - from).join(QLatin1Char(' '));
        // split() removed the spaces, so one is put back wherever more words follow. Joined, the
        // pieces give the transcript exactly. With fewer than eight words some pieces are empty
        // and carry sound only.
        if (!said.isEmpty() && to < words.size())
            said += QLatin1Char(' ');
        script.chunk(sse::event(sse::served(sse::audioChunk(pcm.mid(i * pieceBytes, pieceBytes), said), provider,
                                            model.id)));
        if (pauses.at(i) > 0)
            script.wait(pauses.at(i));
    }
    // Audio output is counted at about 50 tokens a second.
    const int completion = int(pcm.size() / 48000.0 * 50) + int(words.size());
    // The 48000 in the count above is bytes per second: 24000 samples of 2 bytes. The clip's 50400
    // bytes are 1.05 seconds, so 52 tokens after rounding down, and each word of the transcript
    // adds one.
    const QJsonObject usage = usageOf(model, promptTokens(body), completion);
    return script.chunk(sse::event(sse::served(sse::finishChunk(QStringLiteral("stop")), provider, model.id)))
        .chunk(sse::event(usageChunkOf(usage, provider, model.id)))
        .chunk(sse::done())
        .endChunks();
}

// Draws a diagonal colour gradient with a bright disc on it. Colours and position come from the
// prompt's hash, so equal prompts give equal pictures.
QByteArray DemoModels::imagePng(const QString &prompt)
{
    constexpr int size = 128;
    const quint32 seed = quint32(qHash(prompt));
    const QColor from = QColor::fromHsv(int(seed % 360), 150, 235);
    // Uses the part of the seed that the first hue leaves over, so the two hues vary separately. A
    // seed of 1000 gives hues 280 and 2 + 120 = 122.
    const QColor to = QColor::fromHsv(int((seed / 360 + 120) % 360), 200, 140);
    QImage image(size, size, QImage::Format_RGB32);
    // The centre lies between 0.3 and 0.69 of the side, about 38 to 88 pixels. With a radius of
    // 25.6 the disc stays inside the picture.
    const double centreX = size * (0.3 + (seed % 40) / 100.0);
    const double centreY = size * (0.3 + (seed / 40 % 40) / 100.0);
    for (int y = 0; y < size; ++y) {
        // Format_RGB32 stores each pixel as one 32-bit QRgb, which is what makes this cast valid;
        // another format would need other code here.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            // Runs from 0 in the top left corner to 1 in the bottom right, where x + y is 127 +
            // 127 = 254, the same as 2 * 128 - 2.
            const double t = (x + y) / double(2 * size - 2);
            int r = int(from.red() + (to.red() - from.red()) * t);
            int g = int(from.green() + (to.green() - from.green()) * t);
            int b = int(from.blue() + (to.blue() - from.blue()) * t);
            const double distance = std::hypot(x - centreX, y - centreY);
            if (distance < size / 5.0) { // a soft light disc
                // 1 at the centre, falling to 0 at the rim, so the disc has no visible edge. Each
                // channel moves at most 80% of its way to 255 and cannot pass it: 100 at the very
                // centre would become 224.
                const double light = 1.0 - distance / (size / 5.0);
                r += int((255 - r) * light * 0.8);
                g += int((255 - g) * light * 0.8);
                b += int((255 - b) * light * 0.8);
            }
            line[x] = qRgb(r, g, b);
        }
    }
    QByteArray png;
    // The buffer writes straight into `png`, which is why it has to be opened for writing before
    // the image is saved.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Makes 1.05 seconds of 16-bit little-endian samples at 24000 a second. audioReply() counts on
// this format for its piece size and its token count.
QByteArray DemoModels::audioPcm()
{
    constexpr int rate = 24000;
    constexpr double noteSeconds = 0.35;
    static const double notes[] = {523.25, 659.25, 783.99}; // a rising major chord, one note after another
    const int noteSamples = int(rate * noteSeconds);
    // The bytes start out undefined, so the loops must fill every one: 3 notes of 8400 samples at
    // 2 bytes are the 50400 allocated. A change to the number of notes has to be made here and in
    // the loop as well.
    QByteArray pcm(qsizetype(noteSamples) * 3 * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(pcm.data());
    for (int n = 0; n < 3; ++n) {
        for (int i = 0; i < noteSamples; ++i) {
            const double t = double(i) / rate;
            // The volume rises over the first 10 ms, 240 samples, because a tone that starts at
            // full strength clicks.
            const double attack = qMin(1.0, t / 0.01);
            // The last factor falls in a straight line to zero at the note's end, where the decay
            // alone would still leave about a quarter of the volume. The next note can then start
            // without a jump.
            const double envelope = attack * std::exp(-4.0 * t) * (1.0 - double(i) / noteSamples);
            const double value = 0.3 * envelope * std::sin(2 * std::numbers::pi * notes[n] * t);
            // The peak stays below 0.3 * 32767, about 9830, so the cast to 16 bits cannot
            // overflow. The byte order is set explicitly and does not depend on the machine.
            qToLittleEndian<qint16>(qint16(std::lround(value * 32767)), out);
            out += 2;
        }
    }
    return pcm;
}

} // namespace fakecloud
