#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

// A CSV file waiting to be written: its title (already a safe name) and its text.
struct PendingTableFile
{
    QString title;
    QString csv;
};

// text reduced to ASCII letters, digits, "_", "-" and single spaces, at most limit
// long; "Table" when nothing is left. Never contains "/" or ".".
QString safeFileName(const QString &text, int limit = 80);

// The CSV files that the answer's tables make, titled, in order.
QList<PendingTableFile> tableFilesOfAnswer(const QString &answer);

// An answer can be shaped to hold thousands of tables; past this many, the rest get no file.
inline constexpr qsizetype kMaxTableFilesPerAnswer = 100;

// Writes each table of the answer as a CSV file under
// "ORVANE files"/<prompt label>/<model label>/ without replacing any file, and gives the
// path of the first file written, or the empty text. The files are written under
// temporary names and synced to disk on a file thread; only then, and only when
// stillWanted() (if given) still holds on the interface thread, do they take their
// names there, so the path given names a whole file. Writes at most kMaxTableFilesPerAnswer
// files and logs how many tables were left out. Never throws.
QCoro::Task<QString> saveGeneratedTableFile(QString answer, QString modelLabel, QString promptLabel,
                                            std::function<bool()> stillWanted = {});
