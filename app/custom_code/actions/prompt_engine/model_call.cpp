/*
 * Carries one model call from its request to the pane and the stored answer row.
 * _executeSingleModelCall drives it: requestPhase sends the body and gathers the reply,
 * restoreAnswer puts masked values back and splits off the side-channel blocks, a table file may
 * be saved, and handleAnswer writes the result. Exceptions from these steps are turned into an
 * error ending. The call can be suspended for a long time, so a WriteGate made at its start is
 * asked again before usage, facts, title and answer row are written.
 */
#include "model_call.h"

#include "app_state.h"
#include "app_timings.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/event_stream_reader.h"
#include "custom_code/actions/prompt_engine/masker.h"
#include "custom_code/actions/prompt_engine/message_stamp.h"
#include "custom_code/actions/prompt_engine/request_assembly.h"
#include "custom_code/actions/prompt_engine/returned_media.h"
#include "custom_code/actions/prompt_engine/session_pane.h"
#include "custom_code/actions/prompt_engine/shared_json.h"
#include "custom_code/actions/prompt_engine/side_channel_blocks.h"
#include "custom_code/actions/prompt_engine/usage_ledger.h"
#include "custom_code/actions/table_files.h"
#include "log_categories.h"
#include "task_end.h"
#include "tessel/util/json_text.h"

#include <QJsonDocument>

#include <optional>
#include <stdexcept>

namespace PromptEngine {

namespace {

// "This answer could not be saved. Copy it to keep it."
const QString kAnswerNotSavedKey = QStringLiteral("tm2n33hw");

// A plain int without a lock, so calls have to start and end on one thread.
int &callsInFlight()
{
    static int count = 0;
    return count;
}

// Ties the count to a scope, so that a normal return, an early co_return and an exception all
// lower it. Copying is deleted because a copy would lower the count without having raised it.
struct InFlightCall
{
    InFlightCall() { ++callsInFlight(); }
    ~InFlightCall() { --callsInFlight(); }
    InFlightCall(const InFlightCall &) = delete;
    InFlightCall &operator=(const InFlightCall &) = delete;
};

// Lets a call write only into the database its run began on, and only while the program
// runs. Once the user has changed, or the program's tasks have ended (its request was cut
// short, not answered), every later write of the call is dropped, with one console line.
// Copies share the line.
class WriteGate
{
public:
    // Keeps its own copies of the id and the epoch, so a copied gate, such as the one in the table
    // file callback, does not depend on the ModelCall.
    explicit WriteGate(const ModelCall &call) : m_modelId(call.modelId), m_epoch(call.databaseEpoch) {}
    bool open() const
    {
        // Read once, so that the decision and the logged reason agree. If the user has changed as
        // well, the line names the end of the program.
        const bool ending = TaskEnd::reached();
        if (SQLiteManager::databaseEpoch() == m_epoch && !ending)
            return true;
        if (!*m_logged) {
            *m_logged = true;
            qCInfo(lcEngine).noquote()
                << (ending ? QStringLiteral("Answer of %1 dropped: the program ended while it was running")
                           : QStringLiteral("Answer of %1 dropped: the user changed while it was running"))
                       .arg(m_modelId);
        }
        return false;
    }

private:
    QString m_modelId;
    quint64 m_epoch;
    // Shared by all copies; a bool of its own in each copy would let each of them log the line.
    std::shared_ptr<bool> m_logged = std::make_shared<bool>(false);
};

// What the request phase hands to answer handling.
struct RequestOutcome
{
    QString answerText;
    QString provider;
    // Stands in as the answer's body when answerText is empty.
    QString transcript;
    // Empty when no media came back or saving it failed. If both paths are set, the image decides
    // the response type.
    QString imagePath;
    QString audioPath;
    std::optional<QString> errorText; // none for a usable reply
    // The usage figures of every attempt, written with the answer in one transaction.
    QList<QJsonObject> usages;
};

// Does nothing for an attempt that reported no usage or once the gate is closed.
void logAttemptUsage(const ModelCall &call, const std::optional<QJsonObject> &usage, const WriteGate &gate)
{
    if (usage && gate.open())
        logUsage(call.modelId, *usage, call.promptId);
}

struct SingleReply
{
    // A status other than 200 may come with an empty body, when the time ran out before the body
    // was in.
    int status = 0;
    QByteArray body;
};

// One non-streamed request; the whole reply must be in within the time-out. A non-200
// reply whose body does not finish in time still counts as a reply with that status.
QCoro::Task<SingleReply> postForSingleReply(QString apiKey, QByteArrayList body, std::chrono::milliseconds timeout)
{
    HttpCall call = chatCompletionsCall(apiKey, body, false);
    // Stands ahead of send(), so that a refusal by exception leaves the request unsent.
    refuseUnlessPermitted(call.url());
    const HttpExchange reply = co_await call.timeout(timeout).send();
    switch (reply.outcome) {
    case HttpExchange::Outcome::Finished:
        co_return SingleReply{reply.status, reply.body};
    case HttpExchange::Outcome::TimedOut:
        // A 429 whose body stalls is returned as 429 with no body, and the caller can still report
        // the status. A 200 without its full body is useless and counts as a time-out, as does a
        // status of 0.
        if (reply.status != 0 && reply.status != 200)
            co_return SingleReply{reply.status, {}};
        throw StreamFailure(StreamFailure::Kind::Timeout,
                            QStringLiteral("No complete reply within %1 ms").arg(timeout.count()));
    case HttpExchange::Outcome::TooLarge:
        throw std::runtime_error(reply.errorString.toStdString());
    case HttpExchange::Outcome::NetworkError:
    case HttpExchange::Outcome::Abandoned:
        break;
    }
    // Reached from the two outcomes that break out of the switch.
    throw StreamFailure(StreamFailure::Kind::Connection, reply.errorString);
}

// The answer of a single reply with status 200.
RequestOutcome readSingleReply(const ModelCall &call, const QByteArray &bytes, const WriteGate &gate)
{
    // Malformed input gives a null document and hence an empty object, so the usage lookup below
    // is harmless before the check for an object.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject reply = document.object();
    std::optional<QJsonObject> usage;
    if (const QJsonValue value = reply.value(QLatin1String("usage")); value.isObject())
        usage = value.toObject();
    // A reply without an answer still cost what it says.
    const auto refuse = [&](const char *why) {
        // Logged here because the exception discards the outcome, and with it the only other way
        // for the usage to reach handleAnswer.
        logAttemptUsage(call, usage, gate);
        throw std::runtime_error(why);
    };
    if (!document.isObject())
        refuse("The reply is not a JSON object");
    const QJsonArray choices = reply.value(QLatin1String("choices")).toArray();
    // The emptiness test comes first, since first() may not be called on an empty array.
    if (choices.isEmpty() || !choices.first().isObject())
        refuse("The reply holds no choices");
    const QJsonValue messageValue = choices.first().toObject().value(QLatin1String("message"));
    if (!messageValue.isObject())
        refuse("The reply's first choice holds no message");
    const QJsonObject message = messageValue.toObject();

    RequestOutcome outcome;
    if (usage)
        outcome.usages.append(*usage);
    QString partAudio;
    const QJsonValue content = message.value(QLatin1String("content"));
    // The content is either a list of parts, whose texts become lines, or a single value, which is
    // taken as text.
    if (content.isArray()) {
        QStringList lines;
        for (const QJsonValue &part : content.toArray()) {
            if (part.isNull())
                continue;
            // A bare value in the list counts as a line of text; only null is passed over.
            if (!part.isObject()) {
                lines.append(jsonTextForm(part));
                continue;
            }
            const QJsonObject object = part.toObject();
            const QString type = jsonTextOrEmpty(object.value(QLatin1String("type"))).toLower();
            if (type == QLatin1String("text") && isJsonPresent(object.value(QLatin1String("text")))) {
                lines.append(jsonTextForm(object.value(QLatin1String("text"))));
            } else if (type.contains(QLatin1String("audio")) && partAudio.isEmpty()) {
                // The data may sit in the part itself or one level down. toObject() gives an empty
                // object for anything else, so a missing level simply yields no data. The first
                // place that holds data wins, and later audio parts are ignored once partAudio is
                // filled.
                for (const QJsonValue &data : {object.value(QLatin1String("data")),
                                               object.value(QLatin1String("audio")).toObject().value(QLatin1String("data")),
                                               object.value(QLatin1String("input_audio")).toObject().value(QLatin1String("data"))}) {
                    if (isJsonPresent(data)) {
                        partAudio = jsonTextForm(data);
                        break;
                    }
                }
            }
        }
        outcome.answerText = lines.join(QLatin1Char('\n'));
    } else {
        outcome.answerText = jsonTextOrEmpty(content);
    }
    outcome.provider = jsonTextOrEmpty(reply.value(QLatin1String("provider")));

    // Only the first image is used. It may be an object, where the nested "image_url" address goes
    // before a plain "url", or the address itself.
    const QJsonArray images = message.value(QLatin1String("images")).toArray();
    if (!images.isEmpty()) {
        const QJsonValue first = images.first();
        QString address;
        if (first.isObject()) {
            const QJsonObject image = first.toObject();
            const QJsonValue nested = image.value(QLatin1String("image_url")).toObject().value(QLatin1String("url"));
            address = isJsonPresent(nested) ? jsonTextForm(nested) : jsonTextOrEmpty(image.value(QLatin1String("url")));
        } else {
            address = jsonTextOrEmpty(first);
        }
        // Only image data carried inside the reply is saved. With any other address imagePath
        // stays empty.
        if (address.startsWith(QLatin1String("data:")))
            outcome.imagePath = saveReturnedImageNow(address, call.chatId, call.promptId, call.modelId)
                                    .value_or(QString());
    }

    // Audio at the level of the message replaces audio found in the content parts, and the
    // transcript is taken only along with it.
    QString audioData = partAudio;
    const QJsonValue audio = message.value(QLatin1String("audio"));
    if (audio.isObject() && isJsonPresent(audio.toObject().value(QLatin1String("data")))) {
        audioData = jsonTextForm(audio.toObject().value(QLatin1String("data")));
        outcome.transcript = jsonTextOrEmpty(audio.toObject().value(QLatin1String("transcript")));
    }
    // If saving fails the path stays empty, and the answer is then handled by whatever else it
    // holds.
    if (!audioData.isEmpty())
        outcome.audioPath = saveReturnedAudioNow(audioData, call.chatId, call.promptId, call.modelId)
                                .value_or(QString());
    return outcome;
}

std::chrono::milliseconds timeoutFor(const QString &modelId)
{
    // Image and audio models share the media limit; every other model gets the text limit.
    const bool media = wantsImageOutput(modelId) || wantsAudioOutput(modelId);
    return std::chrono::milliseconds(media ? appTimings().mediaModelTimeoutMs : appTimings().textModelTimeoutMs);
}

// Both parameters are taken by value: the coroutine suspends, and its frame must own what it reads
// afterwards.
QCoro::Task<RequestOutcome> requestPhase(ModelCall call, WriteGate gate)
{
    // Built once, so each attempt sends the same bytes, and a change of privacy mode during a
    // retry pause has no effect on this call.
    const QByteArrayList body = requestBodyPieces(chatCompletionsBody(call.modelId, call.messages, call.privacyStatus,
                                                                      TsAppState::instance().isPrivacyModeEnabled()),
                                                  call.shared.get());
    const std::chrono::milliseconds timeout = timeoutFor(call.modelId);

    // An id that names both an image and audio asks for the image form, which the
    // service answers in one reply, not as a stream.
    if (wantsImageOutput(call.modelId)) {
        // This branch makes a single attempt; the retries below belong to the streamed form.
        const SingleReply reply = co_await postForSingleReply(call.apiKey, body, timeout);
        if (reply.status != 200) {
            // Returned as an outcome and not thrown, so it ends in handleAnswer like a failed
            // stream.
            RequestOutcome failed;
            failed.errorText = httpStatusError(reply.status, reply.body);
            co_return failed;
        }
        co_return readSingleReply(call, reply.body, gate);
    }

    RequestOutcome outcome;
    StreamResult result = co_await _streamCompletion(call.apiKey, body, timeout);
    // Taken before the error is looked at, because a failed attempt can report usage too.
    if (result.usage)
        outcome.usages.append(*result.usage);
    // Allows three attempts at most, with one pause before the second and another before the
    // third. Success, an error not worth repeating or a closed gate ends the loop early, and
    // result then holds the last attempt made.
    for (const int delayMs : {appTimings().firstRetryDelayMs, appTimings().secondRetryDelayMs}) {
        if (!result.error || !isRetryableError(*result.error) || !gate.open())
            break;
        co_await pauseFor(std::chrono::milliseconds(delayMs));
        try {
            result = co_await _streamCompletion(call.apiKey, body, timeout);
        } catch (...) {
            // The answer never comes, but the earlier attempts still cost what they said.
            for (const QJsonObject &usage : std::as_const(outcome.usages))
                logAttemptUsage(call, usage, gate);
            // Passed on to _executeSingleModelCall, which writes the error ending but has no
            // access to the figures gathered here.
            throw;
        }
        if (result.usage)
            outcome.usages.append(*result.usage);
    }

    if (result.error) {
        // Handed back together with the usage figures; text or audio that arrived before the error
        // is not passed on.
        outcome.errorText = result.error;
        co_return outcome;
    }
    outcome.answerText = result.text;
    outcome.provider = result.provider;
    outcome.transcript = result.transcript;
    // The stream result holds the audio as bytes, so it goes through another save function than
    // the text form in readSingleReply.
    if (!result.audioBytes.isEmpty())
        outcome.audioPath =
            saveReturnedAudioBytesNow(result.audioBytes, call.chatId, call.promptId, call.modelId)
                .value_or(QString());
    co_return outcome;
}

// Builds the pane's fields with the new exchange in front of the earlier ones. Exchanges, media
// and types are parallel lists: with two earlier exchanges each gets three entries, and index 0 of
// all three describes the new one.
QJsonObject answerPatch(const ModelCall &call, const QString &storedText, ResponseType type, const QString &mediaPath,
                        const QString &imagePath, const QString &audioPath, const QString *docPath,
                        const QString *docName)
{
    // The prompt is trimmed because markdown does not read "** text **", with spaces inside the
    // marks, as bold.
    QStringList exchanges{QStringLiteral("**") + call.promptText.trimmed() + QStringLiteral("**\n\n") + storedText};
    exchanges += call.earlierExchanges;
    // An empty path is added as well; leaving it out would shift the media of every earlier
    // exchange by one.
    QStringList media{mediaPath};
    media += call.earlierMedia;
    QStringList types{toText(type)};
    types += call.earlierTypes;

    // The status is Done for errors too, and the response type tells them apart.
    QJsonObject patch{
        {SessionPaneKey::message, call.earlierMessage.isEmpty() ? storedText : storedText + call.earlierMessage},
        {SessionPaneKey::question, QString()},
        {SessionPaneKey::exchanges, QJsonArray::fromStringList(exchanges)},
        {SessionPaneKey::exchangeMedia, QJsonArray::fromStringList(media)},
        {SessionPaneKey::exchangeTypes, QJsonArray::fromStringList(types)},
        {SessionPaneKey::status, toText(PaneStatus::Done)},
        {SessionPaneKey::responseType, toText(type)},
        {SessionPaneKey::mediaUrl, imagePath},
        {SessionPaneKey::audioUrl, audioPath},
    };
    // Null pointers, as in the error ending, leave both keys out of the patch, whereas a pointer
    // to an empty string writes an empty value.
    if (docPath && docName) {
        patch.insert(SessionPaneKey::docPath, *docPath);
        patch.insert(SessionPaneKey::docName, *docName);
    }
    return patch;
}

// Completes the answer row with `write`. The pane already shows what the row was to hold:
// when the write fails (a full disk), the pane keeps it and says in our words that it was
// not saved; the database's reason goes to the log.
void completeRow(const ModelCall &call, const std::function<void()> &write)
{
    // The exception must stop here. If it went on to _executeSingleModelCall, the answer shown in
    // the pane would be followed by an error ending for the same call.
    try {
        write();
    } catch (const std::exception &error) {
        const QString reason = QString::fromUtf8(error.what());
        qCWarning(lcEngine).noquote() << QStringLiteral("Answer of %1 not saved: %2").arg(call.modelId, reason);
        // Patches this one key, so the answer text already in the pane is not touched.
        patchSession(call.generation, call.paneIndex, QJsonObject{{SessionPaneKey::saveError, kAnswerNotSavedKey}});
    }
}

// The error ending: pane and row.
void writeErrorEnding(const ModelCall &call, const QString &error, bool writeRow)
{
    // The stamp is made without a provider, so it ends with the ZDR mark, followed by the mask
    // note.
    const QString text =
        stampedErrorText(messageStamp(call.displayName, call.stampTime, call.privacyStatus), call.maskNote, error);
    patchSession(call.generation, call.paneIndex,
                 answerPatch(call, text, ResponseType::Error, QString(), QString(), QString(), nullptr, nullptr));
    // Without writeRow only the pane changes and no database access takes place here.
    if (writeRow) {
        completeRow(call, [&] {
            SQLiteManager::instance().updateAiResponse(QString(), call.modelId, call.privacyStatus, call.promptId, text,
                                                       toText(ResponseType::Error), QStringLiteral("error"));
        });
    }
}

// Puts the placeholders back and takes the side-channel blocks out of the answer,
// giving the blocks.
OrvaneBlocks restoreAnswer(const ModelCall &call, RequestOutcome &outcome)
{
    // Restoring comes before the blocks are split off, so fact lines and the title also carry the
    // real values. A null masker means that masking was off.
    if (call.masker) {
        outcome.answerText = call.masker->restore(outcome.answerText);
        outcome.transcript = call.masker->restore(outcome.transcript);
    }
    // Blocks are looked for in the answer text only; a transcript is restored but not searched.
    if (outcome.answerText.isEmpty())
        return {};
    OrvaneBlocks blocks = extractOrvaneBlocks(outcome.answerText);
    // From here on the text is free of the blocks, and it is this text that the table file and the
    // stored answer are made from.
    outcome.answerText = blocks.text;
    return blocks;
}

// Answer handling once the answer is restored and its table files saved: the blocks
// applied for the editor model, then the pane and the row.
void handleAnswer(const ModelCall &call, const RequestOutcome &outcome, const OrvaneBlocks &blocks,
                  const QString &docPath, const WriteGate &gate)
{
    // Usage, fact edits, title and answer row share one commit. Everything below runs
    // without a suspension, so no other call's writes can fall into this transaction,
    // and the gate cannot close half way through.
    std::optional<SqliteWriteBatch> batch;
    // The batch stays empty when the gate is closed or there is no database, so later code has to
    // test it before use.
    if (gate.open() && SQLiteManager::hasDatabase())
        batch.emplace(SQLiteManager::database());
    for (const QJsonObject &usage : std::as_const(outcome.usages))
        logAttemptUsage(call, usage, gate);
    if (outcome.errorText) {
        writeErrorEnding(call, *outcome.errorText, gate.open());
        return;
    }
    // Applied only for a call that belongs to a fact project; the ids in editableFactIds are
    // passed along with the lines.
    if (call.factProjectId > 0 && !blocks.factLines.isEmpty() && gate.open())
        applyFactEdits(call.editableFactIds, blocks.factLines, call.factProjectId);
    // A call without a fallback title leaves the chat's title alone, even if the answer brings
    // one.
    if (!call.fallbackTitle.isEmpty() && !blocks.title.isEmpty() && gate.open())
        applyChatTitle(call.chatId, call.fallbackTitle, blocks.title);

    // The part after the last slash. Without a slash lastIndexOf() gives -1, so mid(0) keeps the
    // whole path: "out/t1.csv" gives "t1.csv", and "t1.csv" stays as it is.
    const QString docName = docPath.isEmpty() ? QString() : docPath.mid(docPath.lastIndexOf(QLatin1Char('/')) + 1);

    const QString stamp = messageStamp(call.displayName, call.stampTime, call.privacyStatus, outcome.provider);
    const QString storedText = stampedAnswerText(
        stamp, call.maskNote, outcome.answerText.isEmpty() ? outcome.transcript : outcome.answerText);
    // Image goes before audio, and mediaPath below is chosen in the same order, so that the stored
    // type always fits the stored path.
    const ResponseType type = !outcome.imagePath.isEmpty()   ? ResponseType::Image
                              : !outcome.audioPath.isEmpty() ? ResponseType::Audio
                                                             : ResponseType::Text;
    const QString mediaPath = !outcome.imagePath.isEmpty() ? outcome.imagePath : outcome.audioPath;

    // The pane comes first, so the answer can be read and copied there even if the row cannot be
    // written.
    patchSession(call.generation, call.paneIndex,
                 answerPatch(call, storedText, type, mediaPath, outcome.imagePath, outcome.audioPath, &docPath, &docName));
    if (!gate.open())
        return;
    completeRow(call, [&] {
        SQLiteManager::instance().updateAiResponse(mediaPath, call.modelId, call.privacyStatus, call.promptId,
                                                   storedText, toText(type), QStringLiteral("success"));
        // The commit is part of the guarded write: if it throws, the pane gets the same notice as
        // for a failed update, and if the update throws, the commit is not reached.
        if (batch)
            batch->commit();
    });
}

} // namespace

// Returns a reference into lists that live as long as the program, so callers may keep it. An id
// whose platform is in no entry gets the general list.
const QStringList &_providersForModel(const QString &modelId)
{
    static const QStringList openWeights = {
        QStringLiteral("deepinfra"),    QStringLiteral("together"), QStringLiteral("fireworks"),
        QStringLiteral("baseten"),      QStringLiteral("digitalocean"), QStringLiteral("parasail"),
        QStringLiteral("coreweave"),    QStringLiteral("cloudflare"), QStringLiteral("venice"),
        QStringLiteral("cerebras"),
    };
    // Tested in this order.
    static const QList<QPair<QStringList, QStringList>> byPlatform = {
        {{QStringLiteral("openai")}, {QStringLiteral("openai"), QStringLiteral("azure")}},
        {{QStringLiteral("anthropic")}, {QStringLiteral("anthropic"), QStringLiteral("amazon-bedrock")}},
        {{QStringLiteral("google")}, {QStringLiteral("google-vertex"), QStringLiteral("google-ai-studio")}},
        {{QStringLiteral("mistralai")},
         {QStringLiteral("mistral"), QStringLiteral("together"), QStringLiteral("fireworks"), QStringLiteral("deepinfra")}},
        {{QStringLiteral("meta-llama")}, openWeights},
        {{QStringLiteral("x-ai")}, {QStringLiteral("xai")}},
        {{QStringLiteral("perplexity")}, {QStringLiteral("perplexity")}},
        {{QStringLiteral("microsoft"), QStringLiteral("nvidia"), QStringLiteral("deepseek"), QStringLiteral("qwen"),
          QStringLiteral("moonshotai"), QStringLiteral("minimax"), QStringLiteral("z-ai"), QStringLiteral("zhipuai"),
          QStringLiteral("xiaomi")},
         openWeights},
        {{QStringLiteral("cohere")}, {QStringLiteral("cohere")}},
    };
    // Used when the table has no entry for the platform.
    static const QStringList anyOther = {
        QStringLiteral("openai"),        QStringLiteral("anthropic"),        QStringLiteral("azure"),
        QStringLiteral("amazon-bedrock"), QStringLiteral("google-vertex"),   QStringLiteral("google-ai-studio"),
        QStringLiteral("mistral"),       QStringLiteral("deepinfra"),        QStringLiteral("together"),
        QStringLiteral("fireworks"),     QStringLiteral("baseten"),
    };

    const QString platform = platformOf(modelId);
    // The comparison is exact and case-sensitive, and the first entry that holds the platform
    // decides. For example "x-ai" gives the one provider "xai", and "qwen" the ten of openWeights.
    for (const auto &[platforms, providers] : byPlatform) {
        if (platforms.contains(platform))
            return providers;
    }
    return anyOther;
}

QJsonObject chatCompletionsBody(const QString &modelId, const QJsonArray &messages, const QString &privacyStatus,
                                bool privacyMode)
{
    // The zdr flag is set by the global privacy mode or by the model's own status "safe"; it is
    // false only when neither holds. Data collection is denied in both cases.
    const QJsonObject provider{
        {QStringLiteral("only"), QJsonArray::fromStringList(_providersForModel(modelId))},
        {QStringLiteral("allow_fallbacks"), true},
        {QStringLiteral("data_collection"), QStringLiteral("deny")},
        {QStringLiteral("zdr"), privacyMode || privacyStatus == QLatin1String("safe")},
    };
    QJsonObject body{
        {QStringLiteral("model"), modelId},
        {QStringLiteral("messages"), messages},
        {QStringLiteral("provider"), provider},
    };
    // Image is tested before audio, as in requestPhase, and the two must agree: this form has no
    // "stream" field, and requestPhase reads its answer as one reply.
    if (wantsImageOutput(modelId)) {
        body.insert(QStringLiteral("modalities"), QJsonArray{QStringLiteral("image"), QStringLiteral("text")});
    } else if (wantsAudioOutput(modelId)) {
        body.insert(QStringLiteral("modalities"), QJsonArray{QStringLiteral("text"), QStringLiteral("audio")});
        body.insert(QStringLiteral("stream"), true);
        // Music models ask for audio output without a voice or sample format.
        if (!isMusicModel(modelId))
            body.insert(QStringLiteral("audio"), QJsonObject{{QStringLiteral("voice"), QStringLiteral("alloy")},
                                                             {QStringLiteral("format"), QStringLiteral("pcm16")}});
    } else {
        body.insert(QStringLiteral("stream"), true);
    }
    return body;
}

QByteArrayList requestBodyPieces(const QJsonObject &body, const SharedJson *shared)
{
    // With shared JSON the body is written by that object and may come in several pieces;
    // otherwise it is one compact piece.
    if (shared)
        return shared->write(body);
    return {QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

bool isRetryableError(const QString &error)
{
    // The entries must be in lower case, because they are looked for in the lowered error text.
    static const QStringList words = {
        QStringLiteral("429"),       QStringLiteral("rate limit"), QStringLiteral("rate-limit"),
        QStringLiteral("too many requests"), QStringLiteral("provider returned error"),
        QStringLiteral("overloaded"), QStringLiteral("502"),       QStringLiteral("503"),
        QStringLiteral("data policy"),
    };
    // A match anywhere in the text is enough, so "HTTP 503: Overloaded" counts, while "invalid
    // key" does not.
    const QString lower = error.toLower();
    for (const QString &word : words) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

// The call is taken by value, since the coroutine outlives the expression that started it.
// Failures end up in the pane and the row; the awaiting code gets no result back.
QCoro::Task<> _executeSingleModelCall(ModelCall call)
{
    // Declared first and therefore destroyed last, so the call is counted until its other locals
    // are gone.
    const InFlightCall inFlight;
    const WriteGate gate(call);
    // Set in the handlers and acted on after them, so that all kinds of failure share one gate
    // test and one error ending.
    std::optional<QString> failure;
    try {
        RequestOutcome outcome = co_await requestPhase(call, gate);
        // A dropped call changes neither pane nor row.
        if (!gate.open())
            co_return;
        const OrvaneBlocks blocks = restoreAnswer(call, outcome);
        QString docPath;
        // A failed request or an answer made only of media or a transcript gets no table file, and
        // docPath stays empty.
        if (!outcome.errorText && !outcome.answerText.isEmpty()) {
            // The files are synced away from this thread; they take their names only
            // while the user is still the one the run began with.
            QCoro::Task<QString> saving = saveGeneratedTableFile(outcome.answerText, call.displayName, call.promptLabel,
                                                                 [gate] { return gate.open(); });
            docPath = co_await saving;
            // Saving suspends the call, so the answer given by the gate before it no longer
            // counts.
            if (!gate.open())
                co_return;
        }
        handleAnswer(call, outcome, blocks, docPath, gate);
    } catch (const StreamFailure &error) {
        // A time-out gets a fixed text; the message with the limit in milliseconds is not shown.
        failure = error.isTimeout() ? QStringLiteral("Connection timeout") : QString::fromUtf8(error.what());
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        // Catches thrown values that are not standard exceptions, which carry no message to show.
        failure = QStringLiteral("Unknown failure");
    }
    if (failure && gate.open())
        finishModelCallWithError(call, *failure, true);
}

// Also ends a call from outside this coroutine. A standard exception raised while the ending is
// written is logged and goes no further, as there is no later step that could report it. With
// writeRow false only the pane is told.
void finishModelCallWithError(const ModelCall &call, const QString &error, bool writeRow)
{
    try {
        writeErrorEnding(call, error, writeRow);
    } catch (const std::exception &failure) {
        qCInfo(lcEngine).noquote() << QStringLiteral("_executeSingleModelCall failed: ") + QString::fromUtf8(failure.what());
    }
}

int modelCallsInFlight()
{
    // Includes calls that are suspended, for example while they wait for a reply or pause before a
    // retry.
    return callsInFlight();
}

} // namespace PromptEngine
