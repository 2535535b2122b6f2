#include "model_list_service.h"

#include <QJsonObject>

namespace fakecloud {

QJsonArray ModelListService::demoModels()
{
    static const char *const models[][2] = {
        {"anthropic/claude-3.5-sonnet", "Claude 3.5 Sonnet"},
        {"anthropic/claude-3-haiku", "Claude 3 Haiku"},
        {"google/gemini-2.0-flash-001", "Gemini 2.0 Flash"},
        {"google/gemini-2.5-flash-image-preview", "Gemini 2.5 Flash Image"},
        {"openai/gpt-4o", "GPT-4o"},
        {"openai/gpt-4o-audio-preview", "GPT-4o Audio"},
        {"x-ai/grok-2", "Grok 2"},
        {"perplexity/sonar", "Sonar"},
        {"meta-llama/llama-3.3-70b-instruct", "Llama 3.3 70B Instruct"},
        {"deepseek/deepseek-chat", "DeepSeek Chat"},
        {"qwen/qwen-2.5-72b-instruct", "Qwen 2.5 72B Instruct"},
        {"moonshotai/kimi-k1.5", "Kimi k1.5"},
        {"mistralai/mistral-large-2411", "Mistral Large 2411"},
        {"minimax/minimax-01", "MiniMax-01"},
        {"xiaomi/mimo-v2.5-pro", "MiMo v2.5 Pro"},
        {"microsoft/phi-4", "Phi 4"},
        {"z-ai/glm-4.5-air", "GLM 4.5 Air"},
        {"nvidia/llama-3.1-nemotron-70b-instruct", "Llama 3.1 Nemotron 70B Instruct"},
        {"cohere/command-r-plus", "Command R+"},
    };
    QJsonArray list;
    for (const auto &model : models)
        list.append(QJsonObject{{QStringLiteral("id"), QString::fromUtf8(model[0])},
                                {QStringLiteral("name"), QString::fromUtf8(model[1])}});
    return list;
}

ReplyScript ModelListService::handle(const HttpRequest &request, const QByteArray &subPath)
{
    if (!subPath.isEmpty())
        return ReplyScript::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("Not found")}});
    if (request.method != "GET")
        return ReplyScript::json(405, QJsonObject{{QStringLiteral("error"), QStringLiteral("Method not allowed")}});
    if (m_reply)
        return m_reply(request);
    return ReplyScript::json(200, QJsonObject{{QStringLiteral("data"), demoModels()}});
}

} // namespace fakecloud
