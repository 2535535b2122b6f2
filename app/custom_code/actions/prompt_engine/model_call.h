#pragma once

#include <QByteArrayList>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace PromptEngine {

class Masker;
class SharedJson;

// One model's turn in a prompt run: the chat-completions request for that model, its
// retries, and the answer turned into the shown pane, the stored answer row, saved
// media and table files, applied editor edits and usage rows.

// Everything one call needs; the fan-out fills it per model.
struct ModelCall
{
    QString apiKey;            // the bearer key; sent only in the Authorization header
    qint64 chatId = 0;
    qint64 promptId = 0;       // with modelId it names the answer row
    QString modelId;
    QString displayName;       // first field of the stamp
    qsizetype paneIndex = 0;   // the model's pane in TsAppState::sessionPanes
    qint64 generation = 0;     // the run's generation; a superseded run leaves the panes alone
    QString stampTime;         // the run's "HH:mm - dd-MM-yyyy"
    QString privacyStatus;     // "safe" or "not_safe"
    QJsonArray messages;       // already masked; may hold markers of `shared`
    // The run's shared values (its user content), or null.
    std::shared_ptr<const SharedJson> shared;
    std::shared_ptr<Masker> masker; // null when masking is off
    QString maskNote;          // the run's stamp note
    QString promptText;        // as typed, unmasked
    QString promptLabel;       // folder label of the run's table files
    QString earlierMessage;    // the pane's earlier conversation, appended after the answer
    QStringList earlierExchanges; // newest first
    QStringList earlierMedia;
    QStringList earlierTypes;
    QString fallbackTitle;     // editor model of a new chat only
    qint64 factProjectId = 0;  // editor model while a project is active only
    QSet<qint64> editableFactIds;
    quint64 databaseEpoch = 0; // the database the run began on; nothing is written into another
};

// The providers a model may be routed to, by its platform.
const QStringList &_providersForModel(const QString &modelId);

// The request body of one call. The zero-data-retention flag is on while privacy mode
// is on, otherwise exactly for a "safe" model.
QJsonObject chatCompletionsBody(const QString &modelId, const QJsonArray &messages, const QString &privacyStatus,
                                bool privacyMode);

// The JSON text of a request body in pieces, with the run's shared values put in.
QByteArrayList requestBodyPieces(const QJsonObject &body, const SharedJson *shared);

// Whether an attempt that ended with this error is worth another try (rate limits,
// overload, gateway errors, provider and data-policy refusals).
bool isRetryableError(const QString &error);

// Runs one call to its end and never throws: every outcome becomes a finished pane
// (while the run is current) and a completed answer row. Not awaited by the fan-out.
QCoro::Task<> _executeSingleModelCall(ModelCall call);

// Ends a call that could not run as an error: patches its pane and, with writeRow,
// completes its answer row. A failed row write is logged.
void finishModelCallWithError(const ModelCall &call, const QString &error, bool writeRow);

// How many model calls are running now (all runs together).
int modelCallsInFlight();

} // namespace PromptEngine
