#include "table_files.h"

#include "custom_code/actions/markdown_tables.h"
#include "custom_code/actions/user_folders.h"
#include "custom_code/actions/whole_file_batch.h"
#include "log_categories.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

bool isAsciiSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

// The safe title of a heading or bold line, or the empty text.
QString tableTitle(QStringView lineAbove)
{
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s+(.*)$"));
    static const QRegularExpression bold(QStringLiteral("^\\*\\*([^*]+)\\*\\*:?$"));
    if (!lineAbove.startsWith(u'#') && !lineAbove.startsWith(u"**"))
        return QString();
    const QString line = lineAbove.toString();
    QRegularExpressionMatch match = heading.match(line);
    if (!match.hasMatch())
        match = bold.match(line);
    return match.hasMatch() ? safeFileName(match.captured(1), 60) : QString();
}

void logTableFailure(const QString &title, const QString &why)
{
    qCInfo(lcFiles).noquote() << QStringLiteral("saveGeneratedTableFile: table \"") + title
            + QStringLiteral("\" failed: ") + why;
}

} // namespace

QString safeFileName(const QString &text, int limit)
{
    QString name;
    name.reserve(text.size());
    bool pendingSpace = false;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (isAsciiSpace(c)) {
            pendingSpace = !name.isEmpty();
            continue;
        }
        if (pendingSpace)
            name += QLatin1Char(' ');
        pendingSpace = false;
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
            || u == '-';
        name += kept ? c : QLatin1Char('_');
        if (c.isHighSurrogate() && k + 1 < text.size() && text.at(k + 1).isLowSurrogate())
            ++k; // one character, one "_"
    }
    if (name.size() > limit)
        name = name.left(limit).trimmed();
    return name.isEmpty() ? QStringLiteral("Table") : name;
}

QList<PendingTableFile> tableFilesOfAnswer(const QString &answer)
{
    QList<MarkdownTable> tables = markdownTablesOf(answer);
    QList<PendingTableFile> files;
    files.reserve(tables.size());
    for (qsizetype number = 0; number < tables.size(); ++number) {
        QString title = tableTitle(tables.at(number).lineAbove);
        if (title.isEmpty())
            title = QStringLiteral("Table ") + QString::number(number + 1);
        files.append(PendingTableFile{title, std::move(tables[number].csv)});
    }
    return files;
}

QString saveGeneratedTableFileNow(const QString &answer, const QString &modelLabel, const QString &promptLabel)
{
    if (answer.trimmed().isEmpty() || promptLabel.trimmed().isEmpty())
        return QString();
    try {
        QList<PendingTableFile> files = tableFilesOfAnswer(answer);
        if (files.isEmpty())
            return QString();
        if (files.size() > kMaxTableFilesPerAnswer) {
            qCInfo(lcFiles).noquote()
                << QStringLiteral("saveGeneratedTableFile: %1 of %2 tables left out, at most %3 files per answer")
                       .arg(files.size() - kMaxTableFilesPerAnswer)
                       .arg(files.size())
                       .arg(kMaxTableFilesPerAnswer);
            files.resize(kMaxTableFilesPerAnswer);
        }
        const QString model = modelLabel.trimmed().isEmpty() ? QStringLiteral("Model") : modelLabel;
        const QString folder = orvaneUserFolderNow(kOrvaneFilesFolder) + QLatin1Char('/') + safeFileName(promptLabel)
            + QLatin1Char('/') + safeFileName(model);
        makeFolder(folder);
        // Names are only ever added (this save's choices, its files), so every name of a
        // title below its last choice stays taken: each title's numbering resumes there
        // instead of starting again at " (2)".
        QSet<QString> chosen;
        QHash<QString, int> nextNumber;
        // All files of the answer are synced to disk together: one sync for the answer
        // instead of one per table.
        WholeFileBatch batch;
        QStringList titles;
        QStringList paths;
        for (const PendingTableFile &file : files) {
            int &number = nextNumber[file.title];
            const QString name = firstFreeName(
                file.title, QString(),
                [&](const QString &candidate) {
                    return chosen.contains(candidate.toLower())
                        || QFileInfo::exists(folder + QLatin1Char('/') + candidate + QStringLiteral(".csv"));
                },
                &number);
            ++number;
            chosen.insert(name.toLower());
            const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".csv");
            try {
                batch.add(path, file.csv.toUtf8());
                titles.append(file.title);
                paths.append(path);
            } catch (const std::exception &error) {
                logTableFailure(file.title, QString::fromUtf8(error.what()));
            }
        }
        const QStringList failures = batch.commit();
        QString first;
        for (qsizetype k = 0; k < failures.size(); ++k) {
            if (!failures.at(k).isEmpty())
                logTableFailure(titles.at(k), failures.at(k));
            else if (first.isEmpty())
                first = paths.at(k);
        }
        return first;
    } catch (const std::exception &error) {
        qCInfo(lcFiles).noquote() << QStringLiteral("saveGeneratedTableFile failed: ")
                + QString::fromUtf8(error.what());
        return QString();
    }
}

QCoro::Task<QString> saveGeneratedTableFile(QString answer, QString modelLabel, QString promptLabel)
{
    co_return saveGeneratedTableFileNow(answer, modelLabel, promptLabel);
}
