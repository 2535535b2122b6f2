#include "await_outcome.h"
#include "custom_code/actions/user_folders.h"
#include "custom_code/actions/whole_file_batch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry of the folder, hidden ones included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestWholeFileBatch : public QObject
{
    Q_OBJECT
private slots:
    // Nothing is visible under a final name before the commit, and after it every file
    // is whole under its name with no temporary left over.
    void filesTakeTheirNamesOnlyAtTheCommit()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.csv"));
        const QString b = dir.filePath(QStringLiteral("b b.csv"));
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        {
            WholeFileBatch batch;
            batch.add(a, "first");
            batch.add(b, QByteArray(100000, 'x'));
            QVERIFY(WholeFileBatch::isHeld(a));
            awaitTask(batch.write());
            QCOMPARE(entries(dir.path()).size(), 3); // the two temporaries and "plain"
            QVERIFY(!QFile::exists(a));
            QVERIFY(!QFile::exists(b));
            QCOMPARE(batch.commit(), (QStringList{QString(), QString()}));
            QVERIFY(!WholeFileBatch::isHeld(a));
        }
        QCOMPARE(entries(dir.path()), (QStringList{"a.csv", "b b.csv", "plain"}));
        QCOMPARE(readAll(a), QByteArray("first"));
        QCOMPARE(readAll(b), QByteArray(100000, 'x'));
        // The mode a plain new file gets, not a temporary file's owner-only mode.
        QCOMPARE(QFile::permissions(a), plain.permissions());
    }

    // A name taken between the choice and the commit is reported and the file there is
    // kept; the other files still get their names.
    void aTakenNameIsNeverReplaced()
    {
        QTemporaryDir dir;
        const QString taken = dir.filePath(QStringLiteral("taken.csv"));
        const QString free = dir.filePath(QStringLiteral("free.csv"));
        WholeFileBatch batch;
        batch.add(taken, "new");
        batch.add(free, "free");
        QFile other(taken);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("theirs");
        other.close();

        const QStringList outcomes = batch.commit();
        QCOMPARE(outcomes.size(), 2);
        QVERIFY2(outcomes.at(0).startsWith(QStringLiteral("cannot write ") + taken), qPrintable(outcomes.at(0)));
        QVERIFY(outcomes.at(1).isEmpty());
        QCOMPARE(readAll(taken), QByteArray("theirs"));
        QCOMPARE(readAll(free), QByteArray("free"));
        QCOMPARE(entries(dir.path()), (QStringList{"free.csv", "taken.csv"}));
    }

    void anAbandonedBatchLeavesNothing()
    {
        QTemporaryDir dir;
        {
            WholeFileBatch batch;
            batch.add(dir.filePath(QStringLiteral("a.csv")), "a");
            awaitTask(batch.write());
            QCOMPARE(entries(dir.path()).size(), 1);
        }
        QVERIFY(entries(dir.path()).isEmpty());
        QVERIFY(!WholeFileBatch::isHeld(dir.filePath(QStringLiteral("a.csv"))));
    }

    // A file that cannot be written is reported; the others still get their names.
    void aMissingFolderIsAnError()
    {
        QTemporaryDir dir;
        WholeFileBatch batch;
        batch.add(dir.filePath(QStringLiteral("gone/a.csv")), "a");
        batch.add(dir.filePath(QStringLiteral("b.csv")), "b");
        awaitTask(batch.write());
        const QStringList outcomes = batch.commit();
        QCOMPARE(outcomes.size(), 2);
        QVERIFY2(outcomes.at(0).startsWith(QStringLiteral("cannot write ") + dir.filePath(QStringLiteral("gone/a.csv"))),
                 qPrintable(outcomes.at(0)));
        QVERIFY(outcomes.at(1).isEmpty());
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("b.csv")});
    }
};

QTEST_GUILESS_MAIN(TestWholeFileBatch)
#include "tst_whole_file_batch.moc"
