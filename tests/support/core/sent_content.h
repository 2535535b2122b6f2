#pragma once

#include "custom_code/actions/prompt_engine/request_assembly.h"
#include "custom_code/actions/prompt_engine/shared_json.h"

#include <QJsonDocument>
#include <QJsonObject>

// The user content of a prompt with these attachments as a request carries it: read,
// shared and written out, then parsed back.
inline QJsonValue sentUserContent(const QString &promptText, const QString &mediaPaths)
{
    const PromptEngine::UserContentParts parts = PromptEngine::readUserContent(promptText, mediaPaths);
    PromptEngine::SharedJson shared;
    const QJsonObject holder{
        {QStringLiteral("content"), PromptEngine::shareUserContent(parts.text, parts.encodedParts, shared)}};
    return QJsonDocument::fromJson(shared.write(holder).join()).object().value(QStringLiteral("content"));
}
