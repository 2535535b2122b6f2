#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace PromptEngine {

// Sends one prompt to every chosen model at once. Builds what the requests share once
// (memory block, masking, editor instruction, history, user content), shows one
// "thinking" pane per model (plus a finished pane for each other platform of the chat),
// inserts one waiting answer row per model, then launches the model calls
// appTimings().launchGapMs apart and completes right after the last launch; the answers
// arrive afterwards on their own. A newer run, or reopening a chat, keeps this run's
// answers out of the panes; their rows are still written.
//
// Does nothing for an empty model list, or when privacy mode leaves none of them. A
// user content that cannot be built, or a waiting row that cannot be inserted, fails
// the call (in the second case after the run's panes were finished as errors).
QCoro::Task<> fireParallelOpenRouterRequests(QString apiKey, QString promptText, qint64 chatId, qint64 promptId,
                                             QStringList chosenModelIds, QStringList zdrModelIds, double screenWidth,
                                             QString mediaPaths);

// The models a run asks, in their order: the chosen ones, or while privacy mode is on
// only those in the zero-data-retention list.
QStringList modelsToAsk(const QStringList &chosenModelIds, const QStringList &zdrModelIds, bool privacyMode);

// The folder label of a run's table files: "Prompt dd-MM-yyyy HH-mm-ss".
QString promptFolderLabel(const QDateTime &localTime);

} // namespace PromptEngine
