#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace PromptEngine {

// The state of one answer pane.
enum class PaneStatus {
    Thinking, // "thinking": the answer is awaited
    Done,     // "done": the answer or its error is in; every carried-over pane
    Error,    // "error": written only when a stored chat is reopened
};

// What the newest exchange of a pane holds.
enum class ResponseType {
    Text,  // "text"
    Image, // "image"
    Audio, // "audio"
    Error, // "error"
};

// Whether a model kept no data ("safe": its id was in the zero-data-retention list when
// the run started) or not ("not_safe").
enum class PrivacyStatus {
    Safe,    // "safe"
    NotSafe, // "not_safe"
};

QString toText(PaneStatus status);
QString toText(ResponseType type);
QString toText(PrivacyStatus status);
// "thinking" and "error" read as themselves, anything else as done.
PaneStatus paneStatusFromText(const QString &text);
// "safe" reads as safe, anything else as not safe.
PrivacyStatus privacyStatusFromText(const QString &text);
// Safe exactly when the model id is in the zero-data-retention list.
PrivacyStatus privacyStatusOf(const QString &modelId, const QStringList &zdrModelIds);

// The keys of a pane map, as the answer strip and the chat reload read them.
namespace SessionPaneKey {
inline constexpr QLatin1StringView model{"model"};
inline constexpr QLatin1StringView name{"name"};
inline constexpr QLatin1StringView question{"question"};
inline constexpr QLatin1StringView turns{"turns"};
inline constexpr QLatin1StringView exchanges{"exchanges"};
inline constexpr QLatin1StringView exchangeMedia{"exchangeMedia"};
inline constexpr QLatin1StringView exchangeTypes{"exchangeTypes"};
inline constexpr QLatin1StringView windowWidth{"windowWidth"};
inline constexpr QLatin1StringView modelVariant{"modelVariant"};
inline constexpr QLatin1StringView message{"message"};
inline constexpr QLatin1StringView status{"status"};
inline constexpr QLatin1StringView responseType{"responseType"};
inline constexpr QLatin1StringView privacyStatus{"privacyStatus"};
inline constexpr QLatin1StringView createdAt{"createdAt"};
inline constexpr QLatin1StringView mediaUrl{"mediaUrl"};
inline constexpr QLatin1StringView videoUrl{"videoUrl"};
inline constexpr QLatin1StringView audioUrl{"audioUrl"};
inline constexpr QLatin1StringView docPath{"docPath"};
inline constexpr QLatin1StringView docName{"docName"};
// The key of our own text that says that the newest answer could not be saved; absent
// when it was.
inline constexpr QLatin1StringView saveError{"saveError"};
} // namespace SessionPaneKey

// The separator between the answers of one pane's "message".
inline constexpr QLatin1StringView kExchangeSeparator{"\n\n---\n\n"};

// A typed view of one pane map of TsAppState::sessionPanes. toJson() writes every key
// (the two document keys only when set); fromJson() reads a map leniently, missing keys
// giving their empty values.
struct SessionPane
{
    QString model;
    QString name;
    QString question;
    qint64 turns = 0;
    QStringList exchanges;     // newest first: "**" question "**\n\n" stored answer
    QStringList exchangeMedia; // parallel to exchanges
    QStringList exchangeTypes; // parallel to exchanges
    double windowWidth = 0.0;
    QString modelVariant;
    QString message;
    PaneStatus status = PaneStatus::Thinking;
    ResponseType responseType = ResponseType::Text;
    PrivacyStatus privacyStatus = PrivacyStatus::NotSafe;
    QString createdAt;
    QString mediaUrl;
    QString videoUrl;
    QString audioUrl;
    std::optional<QString> docPath; // absent in panes rebuilt from a stored chat
    std::optional<QString> docName;

    QJsonObject toJson() const;
    static SessionPane fromJson(const QJsonObject &pane);
};

// The process-wide run counter: 0 at start, advanced by every prompt run that gets past
// its privacy filter and by every reopening of a stored chat.
qint64 runGeneration();
// Advances the counter and gives its new value, the caller's own generation.
qint64 advanceRunGeneration();

// Merges patch into the pane at paneIndex through one TsAppState::update, but only while
// generation is still the counter's value and the index names a pane. Returns whether
// the patch was applied.
bool patchSession(qint64 generation, qsizetype paneIndex, const QJsonObject &patch);

// The width of one pane when paneCount panes share a window screenWidth wide.
double windowWidthFor(qsizetype paneCount, double screenWidth);

// The display name of a model: the first usable "name" of its catalogue entry in
// TsAppState::aiModelList, else the id itself.
QString friendlyName(const QString &modelId);

// The response type of a stored or received type value; anything unknown is text.
ResponseType cleanType(const QString &value);
ResponseType cleanType(const QVariant &value);
ResponseType cleanType(const QJsonValue &value);

// A pane of a model of the current run, awaiting its answer. The history lists and
// historyMessage are those of the model's platform (empty without history).
QJsonObject thinkingPane(const QString &modelId, const QString &promptText, const QStringList &exchanges,
                         const QStringList &exchangeMedia, const QStringList &exchangeTypes,
                         const QString &historyMessage, PrivacyStatus privacy, const QString &createdAt);

// A finished pane for a platform of the chat's history that this run does not ask.
// lastModelId is the platform's last model; historyMessage begins with the separator.
// Gives nothing when the history message is empty.
std::optional<QJsonObject> carriedOverPane(const QString &lastModelId, const QStringList &exchanges,
                                           const QStringList &exchangeMedia, const QStringList &exchangeTypes,
                                           const QString &historyMessage, PrivacyStatus privacy,
                                           const QString &createdAt);

// Applies the width rule to the panes and, in one TsAppState::update, sets paneWidth and
// then sessionPanes to them.
void showRunPanes(QList<QJsonObject> panes, double screenWidth);

} // namespace PromptEngine
