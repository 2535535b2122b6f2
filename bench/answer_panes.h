#pragma once

// The answers and pane maps of the answer-pane benchmarks: answers of a given size full
// of tables (a 2 KB answer holds four 12-row tables, a 50 KB one about a hundred), in
// English or Arabic, each in an exchange as the prompt engine writes it, in finished panes.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace bench_panes {

enum class Language { English, Arabic };

// An Arabic answer is as a model answers an Arabic prompt: Arabic prose and headings, and
// in every other row cells of Latin text only (model names, prices, counts).
inline QString answerOfSize(int bytes, int seed, Language language = Language::English)
{
    const bool arabic = language == Language::Arabic;
    QString text = (arabic ? QStringLiteral("الإجابة %1\n\n") : QStringLiteral("Answer %1\n\n")).arg(seed);
    int table = 0;
    while (text.toUtf8().size() < bytes) {
        text += (arabic ? QStringLiteral("ارتفعت الأرقام الفصلية للمنطقة %1 بثبات؛ يسرد الجدول أدناه التكاليف "
                                         "والهامش لكل خط إنتاج.\n\n")
                        : QStringLiteral("The quarterly figures for region %1 rose steadily; the table below lists "
                                         "them with the costs and the margin of each product line.\n\n"))
                    .arg(table);
        text += arabic ? QStringLiteral("| المنتج | الوحدات | التكلفة | الهامش |\n|---|---:|---:|---:|\n")
                       : QStringLiteral("| Product | Units | Cost | Margin |\n|---|---:|---:|---:|\n");
        for (int row = 0; row < 12; ++row) {
            const QString line = QStringLiteral("%1-%2").arg(table).arg(row);
            const QString product = !arabic ? QStringLiteral("Line ") + line
                : row % 2                   ? QStringLiteral("Claude 3.5 Sonnet ") + line
                                            : QStringLiteral("خط ") + line;
            text += QStringLiteral("| %1 | %2 | %3.50 | %4%% |\n")
                        .arg(product)
                        .arg(100 + row * 7)
                        .arg(20 + row)
                        .arg(row + 3);
        }
        text += QLatin1Char('\n');
        ++table;
    }
    return text;
}

inline QString exchangeOf(const QString &answer)
{
    return QStringLiteral("**Summarise the report**\n\nModel - 10:15 - 16-12-2026 - ZDR ✓\n\n") + answer;
}

inline QJsonObject paneOf(int index, const QStringList &exchanges)
{
    QJsonArray list, media, types;
    for (const QString &text : exchanges) {
        list.append(text);
        media.append(QString());
        types.append(QStringLiteral("text"));
    }
    return {{QStringLiteral("model"), QStringLiteral("vendor/model-%1").arg(index)},
            {QStringLiteral("name"), QStringLiteral("Model %1").arg(index)},
            {QStringLiteral("status"), QStringLiteral("done")},
            {QStringLiteral("responseType"), QStringLiteral("text")},
            {QStringLiteral("exchanges"), list},
            {QStringLiteral("exchangeMedia"), media},
            {QStringLiteral("exchangeTypes"), types}};
}

inline QList<QJsonObject> panesWithAnswers(int count, int bytes)
{
    QList<QJsonObject> panes;
    for (int i = 0; i < count; ++i)
        panes.append(paneOf(i, {exchangeOf(answerOfSize(bytes, i))}));
    return panes;
}

} // namespace bench_panes
