#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// A markdown table found in an answer's lines: its header line and the body lines that
// follow the separator line, [headerLine + 2, bodyEnd).
struct FoundTable
{
    int headerLine = 0;
    int bodyEnd = 0;
};

// A CSV file waiting to be written: its title (already a safe name) and its text.
struct PendingTableFile
{
    QString title;
    QString csv;
};

// The answer's lines, split at "\n", with every code fence and the lines inside it
// blanked, so that nothing in a code block is taken for a table.
QStringList linesOutsideCodeFences(const QString &answer);

// Only white space, ":", "-" and "|", with at least one "-".
bool isTableSeparatorLine(const QString &line);

// The tables among lines, in order.
QList<FoundTable> findTables(const QStringList &lines);

// The cleaned cells of one table row; "\|" is a bar inside a cell.
QStringList splitTableRow(const QString &line);

// A cell without markdown links, bold, italic and code marks.
QString cleanTableCell(QString cell);

// The CSV text of a table: byte-order mark, header row, body rows padded or cut to the
// header's width, every row ended by "\n". Empty when the header has no cells.
QString tableCsv(const QStringList &lines, const FoundTable &table);

// The safe title of the heading or bold line just above the header, or the empty text.
QString tableTitle(const QStringList &lines, int headerLine);

// text reduced to ASCII letters, digits, "_", "-" and single spaces, at most limit
// long; "Table" when nothing is left. Never contains "/" or ".".
QString safeFileName(const QString &text, int limit = 80);

// The CSV files that the answer's tables make, titled, in order.
QList<PendingTableFile> tableFilesOfAnswer(const QString &answer);

// An answer can be shaped to hold thousands of tables; past this many, the rest get no file.
inline constexpr qsizetype kMaxTableFilesPerAnswer = 100;

// Writes each table of the answer as a CSV file under
// "ORVANE files"/<prompt label>/<model label>/ without replacing any file, and returns
// the path of the first file written, or the empty text. Writes at most
// kMaxTableFilesPerAnswer files and logs how many tables were left out. Never throws.
QString saveGeneratedTableFileNow(const QString &answer, const QString &modelLabel, const QString &promptLabel);
QCoro::Task<QString> saveGeneratedTableFile(QString answer, QString modelLabel, QString promptLabel);
