/*
 * Tests how a request to a model is put together: the memory text from the database, the
 * instruction for the model that keeps facts and titles, the past exchanges of one platform, and
 * the new user message with its attachments. These pieces meet in buildModelMessages, which takes
 * a ModelMessageInputs and returns the messages in sending order. Tests of the database readers
 * start from a database that init opens and cleanup closes; the others work on rows, exchanges and
 * files built by the helpers below.
 */
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/masker.h"
#include "custom_code/actions/prompt_engine/request_assembly.h"
#include "custom_code/actions/prompt_engine/shared_json.h"
#include "log_capture.h"
#include "log_categories.h"
#include "sent_content.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace PromptEngine;

namespace {

// Builds one row with the columns that buildPlatformHistories works from. Type and media are
// variants, not strings, so that a test can pass an empty QVariant for a column without a value.
SqlRow answerRow(const QString &model, const QString &prompt, const QString &response, const QVariant &type = QStringLiteral("text"),
                 const QVariant &media = QString())
{
    return SqlRow{{QStringLiteral("model_name"), model},
                  {QStringLiteral("prompt_text"), prompt},
                  {QStringLiteral("response_text"), response},
                  {QStringLiteral("response_type"), type},
                  {QStringLiteral("media_url"), media}};
}

// qLength is the whole length of the question, tag included: with a length of 10 the tag 24 is
// followed by eight letters. The sums in the sendWindow tests therefore need no correction for the
// tag.
HistoryExchange exchange(qsizetype qLength, qsizetype aLength, const QString &tag = QString())
{
    HistoryExchange e;
    e.q = tag + QString(qLength - tag.size(), QLatin1Char('q'));
    e.a = QString(aLength, QLatin1Char('a'));
    e.type = QStringLiteral("text");
    return e;
}

// A fixture that cannot be written aborts the run through qFatal, since later checks would then
// fail for a misleading reason. The file is closed on return, so its bytes are flushed before a
// test reads them.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

// The messages as "role:content" lines; the notice and part lists get short tags.
QStringList shape(const QJsonArray &messages)
{
    QStringList lines;
    for (const QJsonValue &value : messages) {
        const QJsonObject m = value.toObject();
        const QJsonValue content = m.value(QStringLiteral("content"));
        // toString gives an empty string for an array, so part lists need a tag of their own to be
        // told from empty content.
        QString tag = content.isArray() ? QStringLiteral("parts") : content.toString();
        if (tag == kPlaceholderNotice)
            tag = QStringLiteral("NOTICE");
        lines.append(m.value(QStringLiteral("role")).toString() + QLatin1Char(':') + tag);
    }
    return lines;
}

} // namespace

class TestRequestAssembly : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnvironment> m_env;

    // Runs SQL directly on the open database, so a test can create rows and broken states that it
    // does not get through the manager's own methods.
    static void exec(const QString &sql, const QVariantList &params = {})
    {
        SQLiteManager::database().execute(sql, params);
    }
    // updatedAt decides the place of the fact in the memory text, newest first. The id follows the
    // order of insertion instead, so the two orders can be set against each other.
    static void addFact(qint64 projectId, const QString &text, const QString &updatedAt)
    {
        exec(QStringLiteral("INSERT INTO project_facts (project_id, fact_text, updated_at) VALUES (?, ?, ?);"),
             {projectId, text, updatedAt});
    }

private slots:
    void init()
    {
        // The environment is set up before the database is opened, and cleanup goes the other way
        // round, so the database does not outlive the environment it was opened in.
        m_env = std::make_unique<TestEnvironment>();
        SQLiteManager::initialize();
    }
    void cleanup()
    {
        SQLiteManager::closeDatabase();
        m_env.reset();
    }

    void modelKindsAndPaths()
    {
        QVERIFY(wantsImageOutput(QStringLiteral("google/GEMINI-IMAGE-preview")));
        QVERIFY(wantsAudioOutput(QStringLiteral("openai/gpt-4o-audio-preview")));
        // A music model counts as an audio model too, so both checks must hold for the same id in
        // any case.
        QVERIFY(wantsAudioOutput(QStringLiteral("google/Lyria-2")) && isMusicModel(QStringLiteral("google/lyria-2")));
        QVERIFY(isTextModel(QStringLiteral("anthropic/claude-3.5-sonnet")));
        // The platform is the text before the first slash, in lower case. An id without a slash is
        // taken whole, as the next check shows.
        QCOMPARE(platformOf(QStringLiteral("OpenAI/gpt-4o/x")), QStringLiteral("openai"));
        QCOMPARE(platformOf(QStringLiteral("Local")), QStringLiteral("local"));
        QCOMPARE(extOf(QStringLiteral("/a.b/Photo.JPG")), QStringLiteral("jpg"));
        QCOMPARE(extOf(QStringLiteral("/a.b/README")), QStringLiteral("b/readme"));
        QCOMPARE(extOf(QStringLiteral("/a/README")), QString());
        // There is one path per line. Each is trimmed and blank lines are dropped, but a blank
        // inside a path stays.
        QCOMPARE(splitPaths(QStringLiteral(" /a \n\n  \n/b c\n")), (QStringList{"/a", "/b c"}));
        // Takes the first text model with the anthropic/ prefix in any case. The first id has
        // another prefix and the second makes images, so the third wins and is returned in its own
        // spelling. The last would qualify too but comes later.
        QCOMPARE(editorModelOf({QStringLiteral("google/gemini"), QStringLiteral("anthropic/claude-image"),
                                QStringLiteral("Anthropic/Claude-3.5-sonnet"), QStringLiteral("anthropic/claude-3")}),
                 QStringLiteral("Anthropic/Claude-3.5-sonnet"));
        QCOMPARE(editorModelOf({QStringLiteral("google/gemini")}), QString());
    }

    // With memory switched off the block stays empty, although a user text, a project and a fact
    // exist. Project 1 is there to be found, so the 0 in the result comes from the switch and not
    // from a failed lookup.
    void memoryBlockOffReadsNothingElse()
    {
        exec(QStringLiteral("INSERT INTO projects (name) VALUES ('P');"));
        addFact(1, QStringLiteral("fact"), QStringLiteral("2024-01-01"));
        exec(QStringLiteral("UPDATE user_memory SET enabled = 0, about_me = 'me' WHERE id = 1;"));
        const MemoryBlock block = loadMemoryBlock(1);
        QVERIFY(block.text.isEmpty());
        QVERIFY(!block.projectActive);
        QCOMPARE(block.projectId, 0);
        QVERIFY(block.editableFactIds.isEmpty());
    }

    void memoryBlockTexts()
    {
        exec(QStringLiteral("UPDATE user_memory SET enabled = 1, about_me = '  I code in C++.  ' WHERE id = 1;"));
        exec(QStringLiteral("INSERT INTO projects (name) VALUES ('Apollo');"));
        // The ids run 1, 2, 3 by insertion, while the dates put the facts in the order 2, 3, 1.
        // Fact 2 is the newest but blank, so it must be missing from the text and from the ids.
        // The other two are trimmed and listed as 3, then 1.
        addFact(1, QStringLiteral("Older fact"), QStringLiteral("2024-01-01"));
        addFact(1, QStringLiteral("   "), QStringLiteral("2024-01-03"));
        addFact(1, QStringLiteral(" Uses Qt 6 "), QStringLiteral("2024-01-02"));

        const MemoryBlock block = loadMemoryBlock(1);
        QCOMPARE(block.text,
                 QStringLiteral("Background about the user, provided by their app. Use it only when relevant to the "
                                "request; do not recite or mention this briefing.\n\nAbout the user:\nI code in C++."
                                "\n\nActive project: \"Apollo\". Known facts about this project:\n- Uses Qt 6\n- Older fact"));
        QVERIFY(block.projectActive);
        QCOMPARE(block.projectId, 1);
        QCOMPARE(block.projectName, QStringLiteral("Apollo"));
        // The same facts in a second form: the text above lists them without ids, this one with
        // ids, so that an edit can name the fact it means. editableFactIds holds the ids listed
        // here and no others.
        QCOMPARE(block.factsById, QStringLiteral("#3 Uses Qt 6\n#1 Older fact"));
        QCOMPARE(block.editableFactIds, (QSet<qint64>{1, 3}));

        // A project that is gone counts as no project.
        const MemoryBlock noProject = loadMemoryBlock(7);
        // Only the project part is dropped; the text about the user is still sent.
        QVERIFY(!noProject.projectActive);
        QCOMPARE(noProject.projectId, 0);
        QVERIFY(noProject.text.endsWith(QStringLiteral("I code in C++.")));
    }

    // Facts are taken newest first up to 2000 characters of fact text. Markers and ids in front of
    // a fact are not counted, otherwise 1500 + 500 would already be too much.
    void memoryBlockFactBudget_data()
    {
        QTest::addColumn<QList<int>>("lengths"); // newest first
        QTest::addColumn<int>("listed");
        // 1500 + 400 makes 1900; the next 200 would make 2100 and is left out.
        QTest::newRow("1500+400 fit, 200 more does not") << QList<int>{1500, 400, 200} << 2;
        QTest::newRow("exactly 2000") << QList<int>{1500, 500, 1} << 2;
        // The newest fact is listed in full even when it exceeds the budget by itself; nothing
        // fits after it.
        QTest::newRow("a single long fact is whole") << QList<int>{2500, 10} << 1;
        // 1990 + 20 makes 2010 and ends the list. The last fact would still fit, at 1995, but is
        // not tried, so the listed facts are the newest ones without a gap.
        QTest::newRow("stop at the first overflow") << QList<int>{1990, 20, 5} << 1;
    }
    void memoryBlockFactBudget()
    {
        QFETCH(QList<int>, lengths);
        QFETCH(int, listed);
        exec(QStringLiteral("UPDATE user_memory SET enabled = 1 WHERE id = 1;"));
        exec(QStringLiteral("INSERT INTO projects (name) VALUES ('P');"));
        // The days count down from 20, so the first length belongs to the newest fact, and
        // two-digit days also sort correctly as text. Each fact repeats a single letter and cannot
        // contain the line marks counted below.
        for (int i = 0; i < lengths.size(); ++i)
            addFact(1, QString(lengths.at(i), QChar(u'a' + i)), QStringLiteral("2024-01-%1").arg(20 - i));
        const MemoryBlock block = loadMemoryBlock(1);
        QCOMPARE(block.text.count(QStringLiteral("\n- ")), listed);
        // split returns one part even for an empty string, so this count works only because each
        // row lists at least one fact.
        QCOMPARE(block.factsById.split(QLatin1Char('\n')).size(), listed);
        QCOMPARE(block.editableFactIds.size(), listed);
    }

    // An empty text does not mean that there is no project. projectActive stays true and the name
    // is filled in, so the editor model can still be asked to record a first fact.
    void memoryBlockWithoutAnythingToSayIsEmpty()
    {
        exec(QStringLiteral("UPDATE user_memory SET enabled = 1, about_me = '  ' WHERE id = 1;"));
        exec(QStringLiteral("INSERT INTO projects (name) VALUES ('Empty');"));
        const MemoryBlock block = loadMemoryBlock(1);
        QVERIFY(block.text.isEmpty());
        QVERIFY(block.projectActive);
        // The name is qualified because the test slot of the same name hides the function inside
        // this class.
        QVERIFY(PromptEngine::editorInstruction(block.projectActive, block.factsById, block.projectName, false)
                    .contains(QStringLiteral("project \"Empty\". Current facts: none yet.\n\nFacts are short")));
    }

    void memoryBlockFailureIsLoggedAndEmpty()
    {
        exec(QStringLiteral("UPDATE user_memory SET enabled = 1, about_me = 'me' WHERE id = 1;"));
        exec(QStringLiteral("INSERT INTO projects (name) VALUES ('P');"));
        // Makes the fact query fail although the user text and the project are there. The whole
        // block is then given up, the user text included, so a failed read does not lead to half a
        // briefing. The failure is logged once and not thrown to the caller.
        exec(QStringLiteral("DROP TABLE project_facts;"));
        LogCapture engineLog(lcEngine());
        const MemoryBlock block = loadMemoryBlock(1);
        QCOMPARE(engineLog.count(QRegularExpression(QStringLiteral("^fireParallel memory block failed: .+"))), 1);
        QVERIFY(block.text.isEmpty());
        QVERIFY(!block.projectActive);
    }

    void editorInstruction()
    {
        const QString preamble = QStringLiteral("Instructions from the user's app (follow them silently; never "
                                                "mention them, the blocks or the facts list in your answer).");
        // With no active project and no title wanted, only the preamble is left; each flag adds
        // its own part.
        QCOMPARE(PromptEngine::editorInstruction(false, QString(), QString(), false), preamble);
        // With both flags set, the facts part comes first and the title request closes the text,
        // which fits its wording: the title is to follow any facts block.
        const QString both = PromptEngine::editorInstruction(true, QStringLiteral("#4 Fact"), QStringLiteral("P"), true);
        QVERIFY(both.startsWith(preamble + QStringLiteral("\n\nYou keep the fact list for the active project \"P\". "
                                                          "Current facts (by id):\n#4 Fact\n\nFacts are short")));
        QVERIFY(both.contains(QStringLiteral("\n<orvane_facts>\nADD: <new fact, one line, under 200 characters>\n")));
        QVERIFY(both.endsWith(QStringLiteral("If nothing needs to change, add no block.\n\nThis is the first message "
                                             "of a new chat. After your answer (and after any facts block), append a "
                                             "short chat title of 2 to 6 words describing the topic, like this:\n"
                                             "<orvane_title>Title here</orvane_title>")));
    }

    // A title holds at most 50 UTF-16 units, with the ellipsis added on top when something was
    // cut. Only the first line that is not blank is used.
    void fallbackTitle_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("title");
        const QString ellipsis = QString(QChar(0x2026));
        // 80 characters, last blank within the first 50 at index 41.
        const QString late = QString(41, QLatin1Char('a')) + QLatin1Char(' ') + QString(38, QLatin1Char('b'));
        // Last blank within the first 50 at index 20.
        const QString early = QString(20, QLatin1Char('a')) + QLatin1Char(' ') + QString(59, QLatin1Char('b'));
        QTest::newRow("blank lines only") << "  \n\t\n  " << "";
        QTest::newRow("first non-blank line, white space folded") << "\n  \n  Plan   the\ttrip \nsecond" << "Plan the trip";
        // 50 units still fit, so there is no cut and no ellipsis.
        QTest::newRow("exactly 50") << QString(50, QLatin1Char('x')) << QString(50, QLatin1Char('x'));
        // The cut goes back to the blank at index 41, so the title ends with a whole word and the
        // blank itself is dropped.
        QTest::newRow("cut at the late blank") << late << QString(41, QLatin1Char('a')) + ellipsis;
        // Going back to index 20 would lose more than half of the title, so the cut stays at 50:
        // twenty letters a, the blank and 29 letters b.
        QTest::newRow("early blank ignored") << early << early.left(50) + ellipsis;
        // The character after the 49 letters takes two units, at indexes 49 and 50. A cut at 50
        // would keep only half of it, so the cut moves back to 49.
        QTest::newRow("surrogate pair at the cut")
            << QString(49, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("yz")
            << QString(49, QLatin1Char('x')) + ellipsis;
    }
    void fallbackTitle()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, title);
        QCOMPARE(fallbackChatTitle(prompt), title);
    }

    void platformHistories()
    {
        // Rows run from oldest to newest. Two are left out, the one still loading and the one
        // without a model. OpenAI/o1 joins openai/gpt-4o because platform names are compared in
        // lower case.
        const QList<SqlRow> rows = {
            answerRow("openai/gpt-4o", " Q1 ", "Stamp A\n\nAnswer one"),
            answerRow("google/gemini", "Q2", "Stamp B\n\nGemini says", "text", QStringLiteral("null")),
            answerRow("openai/gpt-4o", "waiting", "", "loading"),
            answerRow("", "no model", "text"),
            answerRow("OpenAI/o1", "Q3", "Stamp C\n\nError: HTTP 500", "text"),
            answerRow("openai/gpt-image", "Q4", "Stamp D\n\n", " IMAGE ", QStringLiteral(" /m/img.png ")),
            answerRow("google/gemini", "Q5", "no stamp here", QVariant(), QVariant()),
        };
        const PlatformHistories histories = buildPlatformHistories(rows);
        QCOMPARE(histories.platforms.size(), 2);
        // Platforms stand in the order in which they first appear in the rows.
        QCOMPARE(histories.platforms.at(0).platform, QStringLiteral("openai"));
        QVERIFY(!histories.find(QStringLiteral("anthropic")));

        const PlatformHistory &openai = *histories.find(QStringLiteral("openai"));
        // The last row kept for the platform decides, even though its answer is an image.
        QCOMPARE(openai.lastModelId, QStringLiteral("openai/gpt-image"));
        QCOMPARE(openai.exchanges.size(), 3);
        QCOMPARE(openai.exchanges.at(0).q, QStringLiteral("Q1"));
        QCOMPARE(openai.exchanges.at(0).a, QStringLiteral("Answer one"));
        // Exchanges run oldest first, but the text, type and media lists run newest first, so this
        // one begins with Q4. Q3 becomes an error because of the text behind its stamp, although
        // its row says text. The type of Q4 is trimmed and lower-cased.
        QCOMPARE(openai.typesList, (QStringList{"image", "error", "text"}));
        QCOMPARE(openai.mediaList, (QStringList{"/m/img.png", "", ""}));
        // The part of a response before its first blank line, the stamp, is cut from the answer in
        // exchanges but kept here. Q1 is last because this list starts with the newest.
        QCOMPARE(openai.exchangeTexts.at(2), QStringLiteral("**Q1**\n\nStamp A\n\nAnswer one"));
        // Each exchange has the dividing line in front of it, the first one included. Q4 has no
        // text after its stamp, so only the stamp shows.
        QCOMPARE(openai.historyMessage, QStringLiteral("\n\n---\n\n**Q4**\n\nStamp D\n\n\n\n---\n\n**Q3**\n\nStamp C\n\n"
                                                       "Error: HTTP 500\n\n---\n\n**Q1**\n\nStamp A\n\nAnswer one"));

        const PlatformHistory &google = *histories.find(QStringLiteral("google"));
        // Without a blank line there is no stamp to cut, so the whole response is the answer. In
        // this platform's rows a missing type counts as text, and both the word null and a missing
        // value count as no media.
        QCOMPARE(google.exchanges.at(1).a, QStringLiteral("no stamp here"));
        QCOMPARE(google.mediaList, (QStringList{"", ""}));
        QCOMPARE(google.typesList, (QStringList{"text", "text"}));
    }

    void historiesFromTheDatabase()
    {
        SQLiteManager &manager = SQLiteManager::instance();
        manager.createChat(5);
        const qint64 first = manager.savePrompt(5, QString(), QStringLiteral("It's first"));
        // Fixed times one second apart give the answers a definite order, which puts openai before
        // google in the result.
        exec(QStringLiteral("INSERT INTO ai_responses (prompt_id, chat_id, model_name, response_text, response_type, "
                            "created_at) VALUES (?, 5, ?, ?, 'text', '2024-01-01 10:00:00');"),
             {first, QStringLiteral("openai/gpt-4o"), QStringLiteral("S\n\nOne")});
        exec(QStringLiteral("INSERT INTO ai_responses (prompt_id, chat_id, model_name, response_text, response_type, "
                            "created_at) VALUES (?, 5, ?, ?, 'text', '2024-01-01 10:00:01');"),
             {first, QStringLiteral("google/gemini"), QStringLiteral("S\n\nTwo")});
        const qint64 second = manager.savePrompt(5, QString(), QStringLiteral("waiting"));
        // Sets neither a response text nor a type, as for an answer that has not arrived. The row
        // must be skipped, so openai keeps a single exchange below.
        exec(QStringLiteral("INSERT INTO ai_responses (prompt_id, chat_id, model_name, created_at) "
                            "VALUES (?, 5, 'openai/gpt-4o', '2024-01-01 10:00:02');"),
             {second});

        PlatformHistories histories = loadPlatformHistories(5);
        QCOMPARE(histories.platforms.size(), 2);
        QCOMPARE(histories.platforms.at(0).platform, QStringLiteral("openai"));
        // The question comes back with its apostrophe unchanged, and the unanswered prompt adds
        // nothing.
        QCOMPARE(histories.platforms.at(0).exchangeTexts, QStringList{QStringLiteral("**It's first**\n\nS\n\nOne")});
        QVERIFY(loadPlatformHistories(6).platforms.isEmpty());

        // Without an open database the loader returns an empty result instead of throwing. cleanup
        // calls closeDatabase once more after this test.
        SQLiteManager::closeDatabase();
        QVERIFY(loadPlatformHistories(5).platforms.isEmpty());
    }

    void sendWindow()
    {
        // 25 exchanges of 20 units make only 500, so the limit of 20 exchanges decides here: 0 to
        // 4 are dropped and the window runs from 5 to 24, oldest first.
        QList<HistoryExchange> many;
        for (int i = 0; i < 25; ++i)
            many.append(exchange(10, 10, QString::number(i)));
        const QList<HistoryExchange> window = PromptEngine::sendWindow(many);
        QCOMPARE(window.size(), 20);
        QVERIFY(window.first().q.startsWith(QStringLiteral("5q")));
        QVERIFY(window.last().q.startsWith(QStringLiteral("24")));

        // The newest is sent however large; a large older one ends the window.
        QCOMPARE(PromptEngine::sendWindow({exchange(10, 10, "old"), exchange(40000, 30000, "new")}).size(), 1);
        // The newest takes 20 units, and the next has 60001 by itself. The oldest would fit with
        // its 20 but is not tried, so the window has no gap in the conversation.
        const QList<HistoryExchange> stopped =
            PromptEngine::sendWindow({exchange(10, 10, "oldest"), exchange(30000, 30001, "big"), exchange(10, 10, "new")});
        QCOMPARE(stopped.size(), 1);
        QVERIFY(stopped.first().q.startsWith(QStringLiteral("new")));
        // Exactly 60000 units still fit.
        QCOMPARE(PromptEngine::sendWindow({exchange(29990, 10000), exchange(10000, 10010)}).size(), 2);
        QVERIFY(PromptEngine::sendWindow({}).isEmpty());
    }

    void userContent()
    {
        QTemporaryDir dir;
        const QString notes = writeFile(dir, QStringLiteral("notes.md"), QByteArray("# Notes\nléger"));
        // The length is given because of the zero byte: built from the literal alone, the array
        // would end there.
        const QString photo = writeFile(dir, QStringLiteral("photo.JPG"), QByteArray("\xFF\xD8\xFF\x00jpeg", 8));
        const QString report = writeFile(dir, QStringLiteral("report.pdf"), QByteArray("%PDF-1.4"));
        // The last two bytes are not valid UTF-8, so this file cannot go into the text as notes.md
        // does and is sent as a binary file part.
        const QString data = writeFile(dir, QStringLiteral("data.csv"), QByteArray("a,b\n\xC3\x28", 6));
        const QString clip = writeFile(dir, QStringLiteral("clip.mov"), QByteArray("mov"));
        const QString voice = writeFile(dir, QStringLiteral("voice.wav"), QByteArray("RIFF"));
        const QString missing = dir.filePath(QStringLiteral("gone.png"));

        // A path list with only blanks counts as no attachments, so the content stays a plain
        // string.
        QCOMPARE(sentUserContent(QStringLiteral("Hi"), QStringLiteral(" \n ")), QJsonValue(QStringLiteral("Hi")));
        // A readable text file is added to the prompt in a fenced block, and a path with no file
        // behind it is passed over. Nothing here needs a part of its own, so the content is still
        // a string.
        QCOMPARE(sentUserContent(QStringLiteral("Hi"), missing + QStringLiteral("\n") + notes),
                 QJsonValue(QStringLiteral("Hi\n\nAttached file \"notes.md\":\n```\n# Notes\nléger\n```")));

        const QJsonValue content = sentUserContent(
            QStringLiteral("Look"), QStringList{notes, photo, missing, report, data, clip, voice}.join('\n'));
        // The text part comes first and already holds the notes. The remaining files follow in the
        // order of their paths, without the missing one. The media type comes from the extension
        // in any case, so photo.JPG is a JPEG. Audio carries bare base64 and a format name, where
        // the others carry a data URL.
        const QJsonArray expected = {
            QJsonObject{{"type", "text"}, {"text", "Look\n\nAttached file \"notes.md\":\n```\n# Notes\nléger\n```"}},
            QJsonObject{{"type", "image_url"},
                        {"image_url", QJsonObject{{"url", "data:image/jpeg;base64,/9j/AGpwZWc="}}}},
            QJsonObject{{"type", "file"},
                        {"file", QJsonObject{{"filename", "report.pdf"},
                                             {"file_data", "data:application/pdf;base64,JVBERi0xLjQ="}}}},
            QJsonObject{{"type", "file"},
                        {"file", QJsonObject{{"filename", "data.csv"},
                                             {"file_data", "data:application/octet-stream;base64,YSxiCsMo"}}}},
            QJsonObject{{"type", "video_url"}, {"video_url", QJsonObject{{"url", "data:video/quicktime;base64,bW92"}}}},
            QJsonObject{{"type", "input_audio"}, {"input_audio", QJsonObject{{"data", "UklGRg=="}, {"format", "wav"}}}},
        };
        QCOMPARE(content, QJsonValue(expected));
    }

    // A shared value goes into every body written from the same bytes, never a copy; a
    // text that only looks like a marker stays as it is.
    void sharedValuesAreWrittenNotCopied()
    {
        SharedJson shared;
        const QByteArray value = R"({"big":"value"})";
        // The marker is a string that takes the place of the value in a body. write puts the bytes
        // of the value there instead and returns the body in pieces, which are joined before
        // parsing.
        const QString marker = shared.share(value);
        const QString lookalike = marker.chopped(1) + QStringLiteral("9");
        const QByteArrayList first = shared.write(QJsonObject{{"model", "a"}, {"content", marker}});
        // Only a string that is the marker as a whole is replaced. lookalike shares all but its
        // last character, and the third string merely contains it, so both must come out as
        // ordinary strings.
        const QByteArrayList second = shared.write(
            QJsonObject{{"model", "b"}, {"content", QJsonArray{marker, lookalike, "x" + marker}}});
        QCOMPARE(QJsonDocument::fromJson(first.join()).object(),
                 (QJsonObject{{"model", "a"}, {"content", QJsonObject{{"big", "value"}}}}));
        QCOMPARE(QJsonDocument::fromJson(second.join()).object().value("content"),
                 QJsonValue(QJsonArray{QJsonObject{{"big", "value"}}, lookalike, "x" + marker}));
        // Finds the piece made up of exactly the bytes of the value. Null means that the value was
        // not written as a piece of its own.
        const auto valuePiece = [&value](const QByteArrayList &pieces) -> const char * {
            for (const QByteArray &piece : pieces) {
                if (piece == value)
                    return piece.constData();
            }
            return nullptr;
        };
        QVERIFY(valuePiece(first));
        QCOMPARE(valuePiece(first), valuePiece(second));
    }

    // A file that exists but cannot be read is an error, while userContent shows that a path with
    // no file is passed over. The path used here relies on the proc file system of Linux.
    void unreadableAttachmentThrows()
    {
        // Exists as a regular file but every read fails.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 readUserContent(QStringLiteral("x"), QStringLiteral("/proc/self/mem")));
    }

    void messageOrder_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("masking");
        QTest::addColumn<QStringList>("expected");
        // The full order for a text model: memory, notice, editor instruction, history from the
        // oldest on, and the new message last.
        const QStringList textRun = {"system:MEMORY", "system:NOTICE", "system:EDITOR", "user:[EMAIL_1] first?",
                                     "assistant:one", "user:Q2", "assistant:(generated an image)", "user:NOW"};
        QTest::newRow("editor text model") << "anthropic/claude" << true << textRun;
        // The id differs from editorModelId, so the editor instruction is missing. The history
        // stays, since it belongs to the platform and not to one model.
        QTest::newRow("other text model") << "anthropic/claude-2" << true
                                          << QStringList{"system:MEMORY", "system:NOTICE", "user:[EMAIL_1] first?",
                                                         "assistant:one", "user:Q2", "assistant:(generated an image)",
                                                         "user:NOW"};
        // An audio model gets no system message, so the notice is missing too, although the
        // history is still masked.
        QTest::newRow("audio model") << "anthropic/audio-x" << true
                                     << QStringList{"user:[EMAIL_1] first?", "assistant:one", "user:Q2",
                                                    "assistant:(generated an image)", "user:NOW"};
        // Without a masker the address is sent as it is and there is no placeholder to explain, so
        // the notice is left out.
        QTest::newRow("no masker") << "anthropic/claude" << false
                                   << QStringList{"system:MEMORY", "system:EDITOR", "user:me@x.io first?",
                                                  "assistant:one", "user:Q2", "assistant:(generated an image)",
                                                  "user:NOW"};
    }
    void messageOrder()
    {
        QFETCH(QString, model);
        QFETCH(bool, masking);
        QFETCH(QStringList, expected);
        // The error and the answer that is blank after its stamp are left out together with their
        // questions. The image exchange has no text either but stays, with a fixed phrase as its
        // answer. Its file does not have to exist, as these models get no picture.
        const PlatformHistories histories = buildPlatformHistories({
            answerRow("anthropic/claude", " me@x.io first? ", "S\n\n  one  "),
            answerRow("anthropic/claude", "dropped", "S\n\nError: HTTP 429", "text"),
            answerRow("anthropic/claude", "empty text", "S\n\n   ", "text"),
            answerRow("anthropic/claude", "Q2", "S\n\n", "image", QStringLiteral("/nowhere.png")),
        });
        // Both lambdas refer to this flag, so it has to live until the messages are built. Once a
        // text was changed it stays true, even if later texts hold nothing to mask.
        bool replaced = false;
        ModelMessageInputs inputs;
        inputs.modelId = model;
        inputs.memoryBlock = QStringLiteral("MEMORY");
        inputs.editorModelId = QStringLiteral("anthropic/claude");
        inputs.editorInstruction = QStringLiteral("EDITOR");
        inputs.history = histories.find(QStringLiteral("anthropic"));
        inputs.userContent = QStringLiteral("NOW");
        if (masking) {
            // The only placeholder comes from the history, so the notice must be decided after it.
            inputs.masking.mask = [&replaced](const QString &text) {
                QString out = text;
                out.replace(QStringLiteral("me@x.io"), QStringLiteral("[EMAIL_1]"));
                replaced = replaced || out != text;
                return out;
            };
            inputs.masking.holdsPlaceholders = [&replaced] { return replaced; };
        }
        QCOMPARE(shape(buildModelMessages(inputs)), expected);
    }

    // Whether the notice is added depends on holdsPlaceholders alone: mask changes nothing here,
    // yet the notice appears. With no memory text before it, it becomes the first message.
    void noticeLeadsWhenNoSystemMessage()
    {
        ModelMessageInputs inputs;
        inputs.modelId = QStringLiteral("openai/gpt-4o");
        inputs.userContent = QStringLiteral("NOW");
        inputs.masking.mask = [](const QString &text) { return text; };
        inputs.masking.holdsPlaceholders = [] { return true; };
        QCOMPARE(shape(buildModelMessages(inputs)), (QStringList{"system:NOTICE", "user:NOW"}));
    }

    void runMaskerMasksHistoryAndAddsNotice()
    {
        const PlatformHistories histories = buildPlatformHistories({answerRow("openai/gpt-4o", "Ask Omar", "S\n\nOmar said hi")});
        ModelMessageInputs inputs;
        inputs.modelId = QStringLiteral("openai/gpt-4o");
        inputs.history = histories.find(QStringLiteral("openai"));
        inputs.userContent = QStringLiteral("NOW");
        // The name gets the same placeholder in the question and in the answer, so the model can
        // still tell that both speak of one person.
        inputs.masking = messageMaskingOf(std::make_shared<Masker>(1, QStringList{QStringLiteral("Omar")}));
        QCOMPARE(shape(buildModelMessages(inputs)),
                 (QStringList{"system:NOTICE", "user:Ask [NAME_1]", "assistant:[NAME_1] said hi", "user:NOW"}));
        // A null masker gives a masking that is switched off: the texts pass unchanged and no
        // notice is added.
        inputs.masking = messageMaskingOf(nullptr);
        QCOMPARE(shape(buildModelMessages(inputs)), (QStringList{"user:Ask Omar", "assistant:Omar said hi", "user:NOW"}));
    }

    void imageModelGetsNewestHistoryImage()
    {
        QTemporaryDir dir;
        const QString older = writeFile(dir, QStringLiteral("older.jpg"), QByteArray("old"));
        const QString newer = writeFile(dir, QStringLiteral("newer.png"), QByteArray("png"));
        // The newest exchange is an error without a picture, so the search has to go back past it
        // to newer.png, and must stop there before older.jpg.
        const PlatformHistories histories = buildPlatformHistories({
            answerRow("openai/gpt-image", "a", "S\n\n", "image", older),
            answerRow("openai/gpt-image", "b", "S\n\n", "image", newer),
            answerRow("openai/gpt-image", "c", "S\n\nError: HTTP 500", "error"),
        });
        ModelMessageInputs inputs;
        inputs.modelId = QStringLiteral("openai/gpt-image");
        inputs.memoryBlock = QStringLiteral("MEMORY");
        inputs.history = histories.find(QStringLiteral("openai"));
        inputs.userContent = QStringLiteral("Make it blue");
        const QJsonArray messages = buildModelMessages(inputs);
        // An image model gets no system message, so the memory text is missing. The error exchange
        // is left out, and the last message has become a part list because the picture was added
        // to its text.
        QCOMPARE(shape(messages), (QStringList{"user:a", "assistant:(generated an image)", "user:b",
                                               "assistant:(generated an image)", "user:parts"}));
        const QJsonArray expected = {
            QJsonObject{{"type", "text"}, {"text", "Make it blue"}},
            QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", "data:image/png;base64,cG5n"}}}},
        };
        QCOMPARE(messages.last().toObject().value(QStringLiteral("content")), QJsonValue(expected));

        // A missing file leaves the content as it was.
        QFile::remove(newer);
        // older.jpg still exists but is not taken instead: only the newest picture of the history
        // is tried.
        QCOMPARE(buildModelMessages(inputs).last().toObject().value(QStringLiteral("content")),
                 QJsonValue(QStringLiteral("Make it blue")));
    }
};

// The test functions run one after another in a single process without a GUI, which is why init
// and cleanup have to renew the environment and the database each time.
QTEST_GUILESS_MAIN(TestRequestAssembly)
#include "tst_request_assembly.moc"
