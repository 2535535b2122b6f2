#pragma once

#include "fake_cloud_server.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace fakecloud {

// The demo models of the dev server: a catalogue with models of every vendor the app
// offers (the app's default picks among them), one image model and one audio model,
// and believable answers for each, so the app can be tried with no network and no
// accounts. ModelListService lists catalogue(); ModelRoutingService::setDemoModels makes
// POST /api/v1/chat/completions answer for a catalogue id:
//     text models   an event stream of small deltas at the set pace: the prompt echoed,
//                   a small markdown table, in Arabic when the prompt is mostly Arabic;
//                   the provider on every event, usage (with cost) on the last one
//     image model   one JSON reply whose message carries a PNG as a data URL
//     audio model   an event stream of Base64 PCM (16-bit, mono, 24000 Hz) with its
//                   transcript, usage last
// Every reply ends by itself within a bounded time: the prompt is echoed only in part.
class DemoModels
{
public:
    struct Model
    {
        QString id;
        QString name;
        int contextLength = 0;
        double promptPrice = 0;     // US dollars per token
        double completionPrice = 0; // US dollars per token
    };

    DemoModels();

    static QString imageModelId() { return QStringLiteral("google/gemini-2.5-flash-image-preview"); }
    static QString audioModelId() { return QStringLiteral("openai/gpt-4o-audio-preview"); }

    const QList<Model> &models() const { return m_models; }
    bool serves(const QString &modelId) const;
    // The entries of GET /api/v1/models, in catalogue order.
    QJsonArray catalogue() const;

    // The models with zero data retention, as the getZdrModels callable gives them.
    QStringList zdrModelIds() const { return m_zdrModelIds; }
    void setZdrModelIds(const QStringList &ids) { m_zdrModelIds = ids; }

    // Mean gap between two stream deltas (the gaps vary between half and one and a half
    // times it); the first delta and the image come after a longer "thinking" pause of
    // the same scale. 0 sends everything at once. Default 40 ms.
    void setPaceMs(int ms) { m_paceMs = qMax(0, ms); }
    int paceMs() const { return m_paceMs; }

    // The reply to a chat-completions request for a model that serves() accepts.
    ReplyScript completion(const QJsonObject &body) const;

    // What the reply to a request costs, as its usage reports it (audio: as text).
    double costOf(const QJsonObject &body) const;

    // The text answer for a request body, whole.
    QString answerText(const QJsonObject &body) const;
    // The PNG of the image model's answer to `prompt`.
    static QByteArray imagePng(const QString &prompt);
    // The audio model's samples: a short chime, 16-bit little-endian mono at 24000 Hz.
    static QByteArray audioPcm();
    // Who serves a model: a plausible provider name for its vendor.
    static QString providerFor(const QString &modelId);

private:
    const Model *find(const QString &modelId) const;
    ReplyScript textReply(const QJsonObject &body, const Model &model) const;
    ReplyScript imageReply(const QJsonObject &body, const Model &model) const;
    ReplyScript audioReply(const QJsonObject &body, const Model &model) const;
    // `count` pauses around `scale` times the pace.
    QList<int> gaps(int count, const QJsonObject &body, int scale = 1) const;

    QList<Model> m_models;
    QStringList m_zdrModelIds;
    int m_paceMs = 40;
};

} // namespace fakecloud
