/*
 * Checks that the kind of a file is read from its name, that the kind of a reply is read from its
 * text, and that joining two attachment lists keeps their order. Each slot ending in _data fills a
 * table, and Qt Test runs the slot of the same name once per row. The functions that take files
 * are called with the small struct below, so they have to work with a type they do not know.
 */
#include "custom_code/functions/attachment_kinds.h"

#include <QByteArray>
#include <QTest>
#include <optional>

namespace {

// Stands for the in-memory attachment value: an optional name and the bytes.
struct HeldFile
{
    std::optional<QString> name;
    QByteArray bytes;
    // QCOMPARE on two lists needs this; it compares name and bytes, so equal names with different
    // bytes still differ.
    bool operator==(const HeldFile &) const = default;
};

} // namespace

class TestAttachmentKinds : public QObject
{
    Q_OBJECT
private slots:
    void fileKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("upper-case JPEG") << "Photo.JPEG" << "image";
        QTest::newRow("webp") << "a.webp" << "image";
        QTest::newRow("gif") << "a.gif" << "image";
        QTest::newRow("m4a") << "voice.m4a" << "audio";
        QTest::newRow("flac") << "song.FLAC" << "audio";
        QTest::newRow("upper-case MKV") << "clip.MKV" << "video";
        QTest::newRow("webm") << "clip.webm" << "video";
        QTest::newRow("markdown") << "notes.md" << "document";
        QTest::newRow("no dot") << "README" << "document";
        // Only the end of the name decides: this one ends in .txt, so the .mp3 before it does not
        // make it audio.
        QTest::newRow(".mp3 in the middle") << "song.mp3.txt" << "document";
        QTest::newRow("ending without a dot") << "xpng" << "document";
        QTest::newRow("empty") << "" << "document";
    }
    void fileKind()
    {
        QFETCH(QString, name);
        QTEST(getFileType(name), "kind");
        // The struct has to give the same kind as the bare name. In the "empty" row its name is
        // present but empty, unlike the file without a name below.
        QTEST(getFileType(HeldFile{name, {}}), "kind");
    }

    void aFileWithoutANameIsADocument() { QCOMPARE(getFileType(HeldFile{}), QStringLiteral("document")); }

    void contentKind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty") << "" << "text";
        QTest::newRow("blanks only") << "   \n " << "text";
        QTest::newRow("markdown image") << "Here: ![cat](https://x/cat.png)" << "image";
        // An opening mark with a closing mark somewhere after it is enough, whatever stands
        // between; the next row has only the first and stays text.
        QTest::newRow("both marks far apart") << "![ then later ](" << "image";
        QTest::newRow("only one mark") << "see ![ this" << "text";
        QTest::newRow("upper-case MP4 with trailing blanks") << "Saved to /m/CLIP.MP4  " << "video";
        QTest::newRow("m4v") << "a.m4v" << "video";
        QTest::newRow("ogg") << "file: a.ogg" << "audio";
        // The two functions differ here: by file name, song.FLAC above is audio.
        QTest::newRow("flac is not audio here") << "a.flac" << "text";
        QTest::newRow("media name in the middle") << "a.mp3 was saved" << "text";
    }
    void contentKind()
    {
        QFETCH(QString, text);
        QTEST(inspectOpenRouterResponse(text), "kind");
    }

    void combiningKeepsEveryEntryInOrder()
    {
        QVERIFY(combineUploadedFiles(QList<HeldFile>{}, QList<HeldFile>{}).isEmpty());
        const HeldFile a{QStringLiteral("a.png"), "1"};
        const HeldFile b{QStringLiteral("b.pdf"), "2"};
        const QList<HeldFile> present{a, b};
        const QList<HeldFile> added{a};
        // The second a is kept, so joining does not remove duplicates. The extra parentheses keep
        // the commas in the braces from splitting the macro's arguments.
        QCOMPARE(combineUploadedFiles(present, added), (QList<HeldFile>{a, b, a}));
        QCOMPARE(present.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestAttachmentKinds)
#include "tst_attachment_kinds.moc"
