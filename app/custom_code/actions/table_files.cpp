#include "table_files.h"

#include "custom_code/actions/markdown_tables.h"
#include "custom_code/actions/user_folders.h"
#include "custom_code/actions/whole_file_batch.h"
#include "log_categories.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <optional>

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

namespace {

// The files of one save, each holding the name it will take.
struct PendingSave
{
    std::unique_ptr<WholeFileBatch> batch = std::make_unique<WholeFileBatch>();
    QStringList titles;
    QStringList paths;
};

void logSaveFailure(const std::exception &error)
{
    qCInfo(lcFiles).noquote() << QStringLiteral("saveGeneratedTableFile failed: ") + QString::fromUtf8(error.what());
}

// The answer's table files, each with the name it will take; nothing when the answer has
// no table. Throws UserFileError (its folder).
std::optional<PendingSave> tableFilesToSave(const QString &answer, const QString &modelLabel, const QString &promptLabel)
{
    QList<PendingTableFile> files = tableFilesOfAnswer(answer);
    if (files.isEmpty())
        return std::nullopt;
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
    // instead of starting again at " (2)". A name that another save holds for a file
    // not yet on disk is taken too.
    QSet<QString> chosen;
    QHash<QString, int> nextNumber;
    PendingSave save;
    for (const PendingTableFile &file : files) {
        int &number = nextNumber[file.title];
        const QString name = firstFreeName(
            file.title, QString(),
            [&](const QString &candidate) {
                const QString path = folder + QLatin1Char('/') + candidate + QStringLiteral(".csv");
                return chosen.contains(candidate.toLower()) || QFileInfo::exists(path) || WholeFileBatch::isHeld(path);
            },
            &number);
        ++number;
        chosen.insert(name.toLower());
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".csv");
        save.batch->add(path, file.csv.toUtf8());
        save.titles.append(file.title);
        save.paths.append(path);
    }
    return save;
}

// Gives the written files their names; the path of the first one named.
QString nameTableFiles(PendingSave &save)
{
    const QStringList failures = save.batch->commit();
    QString first;
    for (qsizetype k = 0; k < failures.size(); ++k) {
        if (!failures.at(k).isEmpty())
            logTableFailure(save.titles.at(k), failures.at(k));
        else if (first.isEmpty())
            first = save.paths.at(k);
    }
    return first;
}

} // namespace

QCoro::Task<QString> saveGeneratedTableFile(QString answer, QString modelLabel, QString promptLabel,
                                            std::function<bool()> stillWanted)
{
    if (answer.trimmed().isEmpty() || promptLabel.trimmed().isEmpty())
        co_return QString();
    std::optional<PendingSave> save;
    try {
        save = tableFilesToSave(answer, modelLabel, promptLabel);
        if (!save)
            co_return QString();
        co_await save->batch->write();
    } catch (const std::exception &error) {
        logSaveFailure(error);
        co_return QString();
    }
    if (stillWanted && !stillWanted())
        co_return QString(); // the batch takes its temporaries with it
    try {
        co_return nameTableFiles(*save);
    } catch (const std::exception &error) {
        logSaveFailure(error);
    }
    co_return QString();
}
