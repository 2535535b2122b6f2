/*
 * Checks how attachment files are read and how file work is handed to another thread. The first
 * test builds one directory holding files on both sides of the size limit plus a folder, a pipe
 * and a name that does not exist, then passes them all in one call and compares the results by
 * position. The second test runs small tasks through the file thread and looks at where they ran
 * and how an exception returns.
 */
#include "await_outcome.h"
#include "file_picker.h"
#include "file_threads.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

class TestFilePicker : public QObject
{
    Q_OBJECT

private slots:
    // Readable files are read; a file over the limit is refused from its size alone (the
    // sparse one below would not fit in memory), folders and pipes without a read.
    void attachmentFilesAreReadOrRefused()
    {
        QTemporaryDir dir;
        const auto pathOf = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
        QFile small(pathOf("notes.txt"));
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.write("a few words");
        small.close();
        QFile atLimit(pathOf("at-limit.bin"));
        // Exactly kMaxAttachmentBytes must still be accepted; one byte more, in the next file,
        // must be refused. resize() sets the length without writing the contents.
        QVERIFY(atLimit.open(QIODevice::WriteOnly) && atLimit.resize(kMaxAttachmentBytes));
        atLimit.close();
        QFile overLimit(pathOf("over-limit.bin"));
        QVERIFY(overLimit.open(QIODevice::WriteOnly) && overLimit.resize(kMaxAttachmentBytes + 1));
        overLimit.close();
        QFile huge(pathOf("huge.bin"));
        // The cast comes before the shift because an int cannot hold 1 << 40, which is 1 TiB.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1) << 40));
        huge.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // Nobody opens the writing end, so an ordinary blocking open for reading would hang the
        // test here.
        QCOMPARE(mkfifo(QFile::encodeName(pathOf("pipe")).constData(), 0600), 0);

        const QList<PickedFile> files = readAttachmentFiles({pathOf("notes.txt"), pathOf("at-limit.bin"),
                                                             pathOf("over-limit.bin"), pathOf("huge.bin"),
                                                             pathOf("folder"), pathOf("pipe"), pathOf("missing.txt")});
        QCOMPARE(files.size(), 7);
        using Refusal = PickedFile::Refusal;
        // Same order as the paths above: entry i is the outcome expected for path i.
        const QList<Refusal> expected{Refusal::None,       Refusal::None,       Refusal::TooLarge,  Refusal::TooLarge,
                                      Refusal::Unreadable, Refusal::Unreadable, Refusal::Unreadable};
        for (qsizetype i = 0; i < files.size(); ++i)
            QVERIFY2(files.at(i).refusal == expected.at(i), qPrintable(files.at(i).name));
        QCOMPARE(files.at(0).name, QStringLiteral("notes.txt"));
        QCOMPARE(files.at(0).bytes, QByteArray("a few words"));
        QCOMPARE(files.at(1).bytes.size(), kMaxAttachmentBytes);
        QVERIFY(files.at(2).bytes.isEmpty());
    }

    // File work runs on a thread of its own; its value and its failure come back.
    void fileWorkRunsOffTheCallersThread()
    {
        const std::function<QThread *()> where = [] { return QThread::currentThread(); };
        // The pointer is only compared, not followed, so it does not matter whether that thread
        // still exists.
        QThread *ran = awaitTask(onFileThread(where));
        QVERIFY(ran != QThread::currentThread());
        const std::function<int()> fails = []() -> int { throw std::runtime_error("unreadable"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(onFileThread(fails)));
    }
};

QTEST_GUILESS_MAIN(TestFilePicker)
#include "tst_file_picker.moc"
