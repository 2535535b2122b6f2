#include "table_files.h"

#include "custom_code/actions/user_folders.h"
#include "log_categories.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

bool isAsciiSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

bool isBlank(const QString &line)
{
    for (QChar c : line)
        if (!c.isSpace())
            return false;
    return true;
}

bool startsWithFence(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    return QStringView(line).mid(i).startsWith(u"```");
}

QString csvField(const QString &cell)
{
    const bool needsQuotes = std::any_of(cell.cbegin(), cell.cend(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    });
    if (!needsQuotes)
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void appendCsvRow(QString &csv, QStringList cells, qsizetype width)
{
    cells.resize(width);
    for (qsizetype k = 0; k < width; ++k) {
        if (k > 0)
            csv += QLatin1Char(',');
        csv += csvField(cells.at(k));
    }
    csv += QLatin1Char('\n');
}

} // namespace

QStringList linesOutsideCodeFences(const QString &answer)
{
    QStringList lines = answer.split(QLatin1Char('\n'));
    bool inFence = false;
    for (QString &line : lines) {
        if (startsWithFence(line)) {
            inFence = !inFence;
            line.clear();
        } else if (inFence) {
            line.clear();
        }
    }
    return lines;
}

bool isTableSeparatorLine(const QString &line)
{
    bool dash = false;
    for (QChar c : line) {
        if (c == QLatin1Char('-'))
            dash = true;
        else if (c != QLatin1Char(':') && c != QLatin1Char('|') && !isAsciiSpace(c))
            return false;
    }
    return dash;
}

QList<FoundTable> findTables(const QStringList &lines)
{
    QList<FoundTable> tables;
    const qsizetype count = lines.size();
    const auto separatorAt = [&](qsizetype k) { return k < count && isTableSeparatorLine(lines.at(k)); };
    qsizetype i = 0;
    while (i + 1 < count) {
        if (!lines.at(i).contains(QLatin1Char('|')) || !separatorAt(i + 1) || splitTableRow(lines.at(i)).isEmpty()) {
            ++i;
            continue;
        }
        qsizetype j = i + 2;
        while (j < count && lines.at(j).contains(QLatin1Char('|')) && !isBlank(lines.at(j)) && !separatorAt(j + 1))
            ++j;
        tables.append(FoundTable{int(i), int(j)});
        i = j;
    }
    return tables;
}

QStringList splitTableRow(const QString &line)
{
    QString marked = line;
    marked.replace(QStringLiteral("\\|"), QString(QChar(0)));
    QStringList pieces = marked.split(QLatin1Char('|'));
    if (!pieces.isEmpty() && isBlank(pieces.first()))
        pieces.removeFirst();
    if (!pieces.isEmpty() && isBlank(pieces.last()))
        pieces.removeLast();
    for (QString &piece : pieces)
        piece = cleanTableCell(piece.replace(QChar(0), QLatin1Char('|')).trimmed());
    return pieces;
}

QString cleanTableCell(QString cell)
{
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)"));
    static const QRegularExpression emphasis(QStringLiteral("(?<!\\w)[*_]([^*_]+)[*_](?!\\w)"));
    if (cell.contains(QStringLiteral("](")))
        cell.replace(link, QStringLiteral("\\1"));
    cell.remove(QStringLiteral("**"));
    cell.remove(QStringLiteral("__"));
    if (cell.contains(QLatin1Char('*')) || cell.contains(QLatin1Char('_')))
        cell.replace(emphasis, QStringLiteral("\\1"));
    cell.remove(QLatin1Char('`'));
    return cell;
}

QString tableCsv(const QStringList &lines, const FoundTable &table)
{
    const QStringList header = splitTableRow(lines.at(table.headerLine));
    if (header.isEmpty())
        return QString();
    QString csv(QChar(0xFEFF));
    appendCsvRow(csv, header, header.size());
    for (int k = table.headerLine + 2; k < table.bodyEnd; ++k) {
        const QStringList cells = splitTableRow(lines.at(k));
        if (!cells.isEmpty())
            appendCsvRow(csv, cells, header.size());
    }
    return csv;
}

QString tableTitle(const QStringList &lines, int headerLine)
{
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s+(.*)$"));
    static const QRegularExpression bold(QStringLiteral("^\\*\\*([^*]+)\\*\\*:?$"));
    int k = headerLine - 1;
    while (k >= 0 && isBlank(lines.at(k)))
        --k;
    if (k < 0)
        return QString();
    const QString line = lines.at(k).trimmed();
    QRegularExpressionMatch match = heading.match(line);
    if (!match.hasMatch())
        match = bold.match(line);
    return match.hasMatch() ? safeFileName(match.captured(1), 60) : QString();
}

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
    const QStringList lines = linesOutsideCodeFences(answer);
    const QList<FoundTable> tables = findTables(lines);
    QList<PendingTableFile> files;
    for (qsizetype number = 0; number < tables.size(); ++number) {
        const FoundTable &table = tables.at(number);
        QString csv = tableCsv(lines, table);
        if (csv.isEmpty())
            continue;
        QString title = tableTitle(lines, table.headerLine);
        if (title.isEmpty())
            title = QStringLiteral("Table ") + QString::number(number + 1);
        files.append(PendingTableFile{title, std::move(csv)});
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
            qCInfo(lcFiles).noquote() << QStringLiteral("saveGeneratedTableFile: %1 of %2 tables left out, at most %3 files per answer")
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
        QString first;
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
                writeWholeFile(path, file.csv.toUtf8());
                if (first.isEmpty())
                    first = path;
            } catch (const std::exception &error) {
                qCInfo(lcFiles).noquote() << QStringLiteral("saveGeneratedTableFile: table \"") + file.title + QStringLiteral("\" failed: ")
                                             + QString::fromUtf8(error.what());
            }
        }
        return first;
    } catch (const std::exception &error) {
        qCInfo(lcFiles).noquote() << QStringLiteral("saveGeneratedTableFile failed: ") + QString::fromUtf8(error.what());
        return QString();
    }
}

QCoro::Task<QString> saveGeneratedTableFile(QString answer, QString modelLabel, QString promptLabel)
{
    co_return saveGeneratedTableFileNow(answer, modelLabel, promptLabel);
}
