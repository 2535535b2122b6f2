/*
 * Checks where attachments are copied and what comes back to the caller. orvaneUserFolderIn()
 * settles on a folder below Documents and creates it; saveFilesToOrvaneMedia() then writes each
 * attachment to a chat and category folder inside it and returns the saved paths, one per line.
 * The tests compare that text with the bytes on disk, inside a Documents folder redirected by the
 * test environment. Failures are provoked by putting a plain file where a folder has to go.
 */
#include "await_outcome.h"
#include "custom_code/actions/prompt_engine/request_assembly.h"
#include "custom_code/actions/user_folders.h"
#include "log_capture.h"
#include "log_categories.h"
#include "sent_content.h"
#include "test_environment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// The marker keeps a file that cannot be opened apart from an empty one and shows up in the
// failure message.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Makes the parent folders first, as opening a file for writing does not create them. A failed
// QVERIFY in here leaves only this helper: the failure is recorded, but the calling test runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestUserFolders : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnvironment> m_env;
    // The expected path only; init() does not create the folder, so tests can put a file in its
    // place.
    QString m_media;

    QString save(const QList<MediaAttachment> &attachments, qint64 chatId)
    {
        return awaitTask(saveFilesToOrvaneMedia(attachments, chatId));
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Stops the test before anything is written if Documents was not redirected into the
        // temporary root.
        QVERIFY2(docs.startsWith(m_env->rootPath()), qPrintable(docs));
        m_media = docs + QStringLiteral("/ORVANE Media");
    }
    void cleanup() { m_env.reset(); }

    void folderInsideAndOutsideASandbox()
    {
        const QString root = m_env->rootPath();
        const QString container = root + QStringLiteral("/Users/name/Library/Containers/app/Data/Documents");
        // The part from /Library/Containers on is cut away, so the copies land in the Documents
        // folder of the user's home and not in the app's container.
        QCOMPARE(orvaneUserFolderIn(container, kOrvaneMediaFolder), root + QStringLiteral("/Users/name/Documents/ORVANE Media"));
        QVERIFY(QFileInfo(root + QStringLiteral("/Users/name/Documents/ORVANE Media")).isDir());

        // This path has no container part, so the folder goes directly below Documents.
        QCOMPARE(awaitTask(orvaneUserFolder(kOrvaneFilesFolder)),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/ORVANE files"));
    }

    void unwritableRealDocumentsFallsBackToTheContainer()
    {
        const QString root = m_env->rootPath();
        // A file named Documents makes it impossible to create a folder below it, which forces the
        // fallback.
        writeBytes(root + QStringLiteral("/Users/name/Documents"), "not a folder");
        const QString container = root + QStringLiteral("/Users/name/Library/Containers/app/Data/Documents");
        LogCapture filesLog(lcFiles());
        QCOMPARE(orvaneUserFolderIn(container, kOrvaneMediaFolder), container + QStringLiteral("/ORVANE Media"));
        QCOMPARE(filesLog.count(QRegularExpression(
                     QStringLiteral("^orvaneUserFolder: real Documents not writable \\(.+\\), using container$"))),
                 1);
        QVERIFY(QFileInfo(container + QStringLiteral("/ORVANE Media")).isDir());
    }

    // Unlike the container case there is no second place to fall back to, so both an empty path
    // and a path that is a file end in UserFileError.
    void missingOrBlockedDocumentsFolderIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(UserFileError, orvaneUserFolderIn(QString(), kOrvaneMediaFolder));
        const QString blocked = m_env->rootPath() + QStringLiteral("/file");
        writeBytes(blocked, "x");
        QVERIFY_THROWS_EXCEPTION(UserFileError, orvaneUserFolderIn(blocked, kOrvaneMediaFolder));
    }

    // The category follows from the last extension in any letter case: "photo.JPG" is an image,
    // "archive.tar.gz" counts as gz and goes to the documents. Only the last path segment is used
    // as the name, so "../../outside.txt" stays in the chat's folder as "outside.txt".
    void copiesGoToTheirCategoryUnderASafeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // relative to the chat's folder; a pattern
        QTest::newRow("image, extension case kept") << "photo.JPG" << "orvane_images/photo\\.JPG";
        QTest::newRow("audio") << "song.flac" << "orvane_audio/song\\.flac";
        QTest::newRow("video") << "clip.MPG" << "orvane_video/clip\\.MPG";
        QTest::newRow("no extension") << "notes" << "orvane_documents/notes";
        QTest::newRow("last extension only") << "archive.tar.gz" << "orvane_documents/archive\\.tar\\.gz";
        QTest::newRow("leading dot is no extension") << ".env" << "orvane_documents/\\.env";
        QTest::newRow("name is trimmed") << "  a b.png  " << "orvane_images/a b\\.png";
        QTest::newRow("dropped path keeps last segment") << "/home/u/dir/report.pdf" << "orvane_documents/report\\.pdf";
        QTest::newRow("climbing path") << "../../outside.txt" << "orvane_documents/outside\\.txt";
        QTest::newRow("trailing separator") << "dir/song.wav/" << "orvane_audio/song\\.wav";
        // When no usable name is left, one is generated; its digits are not known beforehand, so
        // they are matched by a pattern.
        QTest::newRow("empty") << "" << "orvane_documents/attachment_\\d{13}";
        QTest::newRow("dot") << "." << "orvane_documents/attachment_\\d{13}";
        QTest::newRow("dot dot") << "a/.." << "orvane_documents/attachment_\\d{13}";
        QTest::newRow("only separators") << "///" << "orvane_documents/attachment_\\d{13}";
    }
    void copiesGoToTheirCategoryUnderASafeName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString path = save({{name, "content"}}, 7);
        const QString chatFolder = m_media + QStringLiteral("/7/");
        // The folder is escaped because it is literal text inside a pattern. \z is used since $
        // would also accept a line feed at the end of the path.
        QVERIFY2(QRegularExpression(QStringLiteral("\\A") + QRegularExpression::escape(chatFolder) + expected
                                    + QStringLiteral("\\z"))
                     .match(path)
                     .hasMatch(),
                 qPrintable(path));
        QCOMPARE(readAll(path), QByteArray("content"));
    }

    // The saved paths travel as one line-feed-separated list into the request: a line feed
    // in a name must not split a path, and a NUL must not cut the file's name short.
    void controlCharactersInNamesStillSendTheRightBytes()
    {
        const QString withBreak = QStringLiteral("a\nb.txt");
        const QString withNul = QStringLiteral("notes") + QChar(0) + QStringLiteral(".png");
        // Tab, DEL, carriage return and 0x1F are dropped, not replaced, which leaves "table.md".
        const QString withOthers = QStringLiteral("\tta") + QChar(0x7F) + QStringLiteral("b\rle.md") + QChar(0x1F);
        const QString paths = save({{withBreak, "the text"}, {withNul, "PNG"}, {withOthers, "cells"}}, 9);
        const QString docs = m_media + QStringLiteral("/9/orvane_documents/");
        // The paths keep the order of the attachments, whatever their category.
        QCOMPARE(paths, docs + "ab.txt\n" + m_media + "/9/orvane_images/notes.png\n" + docs + "table.md");
        QCOMPARE(readAll(docs + "ab.txt"), QByteArray("the text"));

        // Both text files join the prompt in a single text part, and the image follows as its own
        // part although it was attached between them. "UE5H" is base64 for the bytes "PNG".
        const QJsonArray expected = {
            QJsonObject{{"type", "text"},
                        {"text", "Hi\n\nAttached file \"ab.txt\":\n```\nthe text\n```"
                                 "\n\nAttached file \"table.md\":\n```\ncells\n```"}},
            QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", "data:image/png;base64,UE5H"}}}},
        };
        QCOMPARE(sentUserContent(QStringLiteral("Hi"), paths), QJsonValue(expected));
    }

    // A taken name gets a number before its extension, whether the earlier copy came from the same
    // call or a previous one. The attachment without bytes is left out of both the list and the
    // folder.
    void existingCopiesGetNumberedNamesAndAreKept()
    {
        const QString docs = m_media + QStringLiteral("/3/orvane_documents/");
        const QString images = m_media + QStringLiteral("/3/orvane_images/");
        QCOMPARE(save({{"report.pdf", "one"}, {"empty.txt", {}}, {"report.pdf", "two"}, {"Pic.JPG", "p1"}}, 3),
                 docs + "report.pdf\n" + docs + "report (2).pdf\n" + images + "Pic.JPG");
        // Both "report.pdf" and "report (2).pdf" exist by now, so the next free number is 3.
        QCOMPARE(save({{"report.pdf", "three"}, {"Pic.JPG", "p2"}}, 3),
                 docs + "report (3).pdf\n" + images + "Pic (2).JPG");
        QCOMPARE(readAll(docs + "report.pdf"), QByteArray("one"));
        QCOMPARE(readAll(docs + "report (2).pdf"), QByteArray("two"));
        QCOMPARE(readAll(images + "Pic.JPG"), QByteArray("p1"));
        QVERIFY(!QFileInfo::exists(m_media + QStringLiteral("/3/orvane_documents/empty.txt")));
    }

    // The media folder is created even when there is nothing to save; the chat's folder has to
    // wait for a file with content.
    void nothingToCopyCreatesNoChatFolder()
    {
        QCOMPARE(save({}, 5), QString());
        QCOMPARE(save({{"empty.txt", {}}}, 5), QString());
        QVERIFY(QFileInfo(m_media).isDir());
        QVERIFY(!QFileInfo::exists(m_media + QStringLiteral("/5")));
    }

    void aFailedCopyIsSkippedAndLogged()
    {
        // Only the documents category is blocked, so "a.txt" fails while "b.png" still reaches the
        // images folder and the returned list.
        writeBytes(m_media + QStringLiteral("/4/orvane_documents"), "blocks the folder");
        LogCapture filesLog(lcFiles());
        QCOMPARE(save({{"a.txt", "x"}, {"b.png", "y"}}, 4), m_media + QStringLiteral("/4/orvane_images/b.png"));
        QCOMPARE(filesLog.count(QRegularExpression(QStringLiteral("^saveFilesToOrvaneMedia: skipped a\\.txt: .+"))), 1);
    }

    // With the media folder itself blocked, the caller gets an empty text and the log one line; no
    // exception gets through.
    void noMediaFolderGivesTheEmptyText()
    {
        writeBytes(m_media, "blocks the folder");
        LogCapture filesLog(lcFiles());
        QCOMPARE(save({{"a.txt", "x"}}, 1), QString());
        QCOMPARE(filesLog.count(QRegularExpression(QStringLiteral("^saveFilesToOrvaneMedia: no media folder: .+"))), 1);
    }
};

QTEST_GUILESS_MAIN(TestUserFolders)
#include "tst_user_folders.moc"
