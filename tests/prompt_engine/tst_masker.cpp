/*
 * Checks that a Masker swaps personal data and chosen words for numbered placeholders such as
 * [EMAIL_1], and that it can put the values back. The first tests build a Masker in memory and
 * compare text; the last ones load and save it through SQLite. These share two singletons, the
 * application state and the database connection, which are set up and torn down around each test.
 * A database test first opens its own file, then loads a masker, which also creates the mapping
 * table that saving and reading rows depend on.
 */
#include "app_state.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/masker.h"
#include "log_capture.h"
#include "log_categories.h"
#include "test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace PromptEngine;

namespace {

// Blocks until the asynchronous load has finished. The result is null when masking is switched
// off.
std::shared_ptr<Masker> loadMasker(qint64 chatId)
{
    return awaitTask(Masker::_loadMasker(chatId));
}

// The sort order lets tests address rows by index. The query needs mask_map to exist, so a load or
// an explicit CREATE TABLE has to come first.
QList<SqlRow> storedMappings()
{
    return SQLiteManager::database().query(
        QStringLiteral("SELECT chat_id, placeholder, value FROM mask_map ORDER BY chat_id, placeholder;"));
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name without that ending.
class TestMasker : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

    // A fresh database file per test that needs one, holding the chats 1 and 2.
    void openDatabase()
    {
        // Naming the file after the running test keeps rows of one test out of the next. The two
        // chats matter because loading deletes mappings whose chat id is not in the chats table.
        SQLiteManager::instance().reopen(QStringLiteral("orvane_") + QString::fromLatin1(QTest::currentTestFunction()));
        SQLiteManager::database().execute(QStringLiteral("INSERT INTO chats (id, title) VALUES (1, 'one'), (2, 'two');"));
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
    }

    void init()
    {
        // Runs before each test function and again before each data row. The reset comes first,
        // since it would otherwise undo switching masking on.
        TsAppState::instance().resetToDefaultsForTesting();
        TsAppState::instance().setMaskingEnabled(true);
    }

    void cleanup()
    {
        // Also runs after tests that opened no database or closed it themselves.
        SQLiteManager::closeDatabase();
    }

    void cleanupTestCase()
    {
        // The last cleanup() has closed the database by now, so the environment ends after its
        // user.
        m_env.reset();
    }

    // Rows whose expected text equals the input matter as much as the others: they pin down what
    // must not be masked.
    void detectors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("email") << "mail bob.smith+x@mail.example.co.uk now" << "mail [EMAIL_1] now";
        QTest::newRow("iban") << "IBAN GB82 WEST 1234 5698 7654 32." << "IBAN [IBAN_1].";
        QTest::newRow("iban compact") << "DE89370400440532013000" << "[IBAN_1]";
        // Changing the final 2 to 3 moves the mod 97 remainder from the required 1 to 28, so the
        // text is no IBAN.
        QTest::newRow("iban bad checksum") << "GB82 WEST 1234 5698 7654 33" << "GB82 WEST 1234 5698 7654 33";
        // The letters of HELLO could continue an IBAN, so the match has to be cut back to "32",
        // where the checksum passes.
        QTest::newRow("iban shrunk before a word") << "GB82 WEST 1234 5698 7654 32 HELLO" << "[IBAN_1] HELLO";
        QTest::newRow("iban no cut passes") << "GB00 WEST 1234 5698 7654 32 HELLO" << "GB00 WEST 1234 5698 7654 32 HELLO";
        // The X touching the front makes this part of a longer word, although the rest is a valid
        // IBAN.
        QTest::newRow("iban inside a word") << "XGB82WEST12345698765432" << "XGB82WEST12345698765432";
        QTest::newRow("identity number") << "ID 784-1990-1234567-1 ok" << "ID [EMIRATES_ID_1] ok";
        // The Luhn sum of these 15 digits is 65, not a multiple of ten, so they could not pass as
        // a card number either.
        QTest::newRow("identity number plain") << "784199012345671" << "[EMIRATES_ID_1]";
        QTest::newRow("uae mobile") << "call +971 50 123 4567 now" << "call [PHONE_1] now";
        QTest::newRow("uae local") << "call 050 123 4567" << "call [PHONE_1]";
        QTest::newRow("uae landline 00") << "00971-4-1234567" << "[PHONE_1]";
        QTest::newRow("uae trunk zero") << "+971 (0) 50 123 4567" << "[PHONE_1]";
        QTest::newRow("uae inside a word") << "x050 123 4567" << "x050 123 4567";
        QTest::newRow("intl") << "ring +44 20 7946 0958" << "ring [PHONE_1]";
        // With 2024 the number would have 16 digits, and an international number has at most 15.
        // The match ends at the group before it, with 12 digits.
        QTest::newRow("intl shrunk before a year") << "+44 20 7946 0958 2024" << "[PHONE_1] 2024";
        QTest::newRow("intl too short") << "+1 234 567" << "+1 234 567";
        QTest::newRow("card") << "pay 4111 1111 1111 1111 now" << "pay [CARD_1] now";
        QTest::newRow("card dashes") << "5500-0000-0000-0004" << "[CARD_1]";
        // The Luhn sum of the valid number is 30; ending in 2 it becomes 31, which is not a
        // multiple of ten.
        QTest::newRow("card bad luhn") << "4111 1111 1111 1112" << "4111 1111 1111 1112";
        // The trailing dash counts as a continuation of the run, so even a valid card number in it
        // is left alone.
        QTest::newRow("card in a longer dash run") << "4111-1111-1111-1111-" << "4111-1111-1111-1111-";
        // Unicode classes these Arabic-Indic characters as digits too, but the detectors accept
        // ASCII digits.
        QTest::newRow("non-ascii digits") << QString::fromUtf8("٠٥٠١٢٣٤٥٦٧ ٤١١١١١١١١١١١١١١١") << QString::fromUtf8("٠٥٠١٢٣٤٥٦٧ ٤١١١١١١١١١١١١١١١");
        // Text that is not well-formed UTF-16 must still be searched, and the stray halves must
        // come through unchanged.
        QTest::newRow("lone surrogate elsewhere")
            << QString(QChar(0xD800)) + QStringLiteral(" a@b.io ") + QChar(0xDC00)
            << QString(QChar(0xD800)) + QStringLiteral(" [EMAIL_1] ") + QChar(0xDC00);
        // Numbers count up separately for each kind: the second address is EMAIL_2 while card and
        // phone both start at 1.
        QTest::newRow("several kinds")
            << "a@b.io, 4111111111111111, +971501234567, c@d.io"
            << "[EMAIL_1], [CARD_1], [PHONE_1], [EMAIL_2]";
    }

    void detectors()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // A new masker for each row makes numbering start at 1.
        Masker masker(1, {});
        QCOMPARE(masker.mask(text), expected);
        // The second mask() call meets values that are already known and must give the same
        // placeholders, otherwise the round trip would not return the original text.
        QCOMPARE(masker.restore(masker.mask(text)), text);
    }

    void maskWordsAndOverlaps_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Which hit wins where hits overlap.
        QTest::newRow("uae form beats intl form") << QStringList() << "+971 50 123 4567" << "[PHONE_1]";
        // The card starts at offset 2 and the address at 17, sharing the last "1111". The kind of
        // hit outranks the earlier start, so the first twelve digits stay readable.
        QTest::newRow("email starting later beats card")
            << QStringList() << "x 4111 1111 1111 1111.john@bank.com" << "x 4111 1111 1111 [EMAIL_1]";
        // The dropped hit inside the address uses up no number, so the free "john" is NAME_1.
        QTest::newRow("email beats word") << QStringList{"john"} << "john@x.com john" << "[EMAIL_1] [NAME_1]";
        // A dropped word hit must not hide a shorter word after it.
        QTest::newRow("word blocked by email, shorter word still found")
            << QStringList{"Ann Lee", "Lee"} << "bob@mail.Ann Lee" << "[EMAIL_1] [NAME_1]";
        // Both words start at offset 0 and the longer one is taken. "Ann" alone is a different
        // value and gets its own placeholder.
        QTest::newRow("longer word wins")
            << QStringList{"Ann", "Ann Lee"} << "Ann Lee met Ann" << "[NAME_1] met [NAME_2]";
        // "Lee Smith" is the longer word but starts later. Length decides between hits with the
        // same start, not between different starts.
        QTest::newRow("overlapping words, earlier start wins")
            << QStringList{"Lee Smith", "Ann Lee"} << "Ann Lee Smith" << "[NAME_1] Smith";
        // Mask words themselves.
        QTest::newRow("whole words only") << QStringList{"Ann"} << "Annex and Ann_x, xAnn 1Ann" << "Annex and Ann_x, xAnn 1Ann";
        QTest::newRow("any case") << QStringList{"Ann"} << "ANN, ann." << "[NAME_1], [NAME_1].";
        QTest::newRow("non-ascii case") << QStringList{QString::fromUtf8("Ömer")} << QString::fromUtf8("ÖMER ömer")
                                         << "[NAME_1] [NAME_1]";
        // Plain lower-casing keeps the final ς distinct from σ. Only case folding, which maps both
        // to σ, makes the two spellings equal.
        QTest::newRow("greek final sigma") << QStringList{QString::fromUtf8("ΟΔΥΣΣΕΥΣ")} << QString::fromUtf8("Οδυσσευς")
                                           << "[NAME_1]";
        // The Arabic comma ends a word, while a letter written directly before or after the name
        // makes it a different word.
        QTest::newRow("arabic") << QStringList{QString::fromUtf8("محمد")}
                                << QString::fromUtf8("قال محمد، ومحمد محمدي") << QString::fromUtf8("قال [NAME_1]، ومحمد محمدي");
        // This letter takes two UTF-16 units. The check for a touching letter has to read the
        // whole pair, since half of it is not a letter.
        QTest::newRow("letter outside the BMP touches")
            << QStringList{"Ann"} << QString::fromUtf8("\U0001D49CAnn Ann\U0001D49C Ann") << QString::fromUtf8("\U0001D49CAnn Ann\U0001D49C [NAME_1]");
        // Read as a pattern, "a.b" would also hit "axb". Words that begin or end with punctuation
        // must still be found, and numbers follow the order of appearance in the text.
        QTest::newRow("metacharacters are literal")
            << QStringList{"a.b", "Dr. (J)", "x\\y", "[c]", "$m^"} << "axb a.b Dr. (J) Dr (J) x\\y [c] $m^"
            << "axb [NAME_1] [NAME_2] Dr (J) [NAME_3] [NAME_4] [NAME_5]";
        // The underscore counts as part of a word, as in "Ann_x", so EMAIL within the placeholder
        // is not a whole word and stays intact.
        QTest::newRow("type name inside a placeholder") << QStringList{"email"} << "[EMAIL_1] Email" << "[EMAIL_1] [NAME_1]";
        // The word fits at offsets 0 and 2. The first hit takes the "a" they share, which leaves a
        // single one over.
        QTest::newRow("overlapping occurrences of one word") << QStringList{"a a"} << "a a a" << "[NAME_1] a";
        // The hit at offset 4 overlaps the address and is dropped. The next begins at 7, inside
        // the dropped one, so a search that resumed at its end, 9, would miss it.
        QTest::newRow("later occurrence after an overruled one")
            << QStringList{"aa aa"} << "x@y.aa aa aa" << "[EMAIL_1] [NAME_1]";
        QTest::newRow("case variants of one word") << QStringList{"ann", "ANN"} << "Ann" << "[NAME_1]";
    }

    void maskWordsAndOverlaps()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Masker masker(1, words);
        QCOMPARE(masker.mask(text), expected);
    }

    void wordsArePrepared()
    {
        Masker masker(1, {" Ann ", "Ann", "", "  ", "Ann Lee", "ann", "Bo"});
        // Words are trimmed, blank ones and exact duplicates dropped, and the rest sorted longest
        // first. "Ann" and "ann" both stay, in the order given, because duplicates are compared
        // with case.
        QCOMPARE(masker.words(), (QStringList{"Ann Lee", "Ann", "ann", "Bo"}));
    }

    // The database would keep a lone surrogate as "?", and "?" would then be masked and
    // restored everywhere; a pair is a whole character and stays.
    void wordsWithALoneSurrogateAreRefused()
    {
        const QString pair = QStringLiteral("Zoe\U0001F600");
        // Each call accounts for one message, so two are needed for the two refused words. The
        // test fails if either message does not appear.
        QTest::ignoreMessage(QtInfoMsg, "Masker: a mask word holding a lone surrogate is ignored");
        QTest::ignoreMessage(QtInfoMsg, "Masker: a mask word holding a lone surrogate is ignored");
        // Covers both halves: a high surrogate at the end of a word and a low one at the start.
        Masker masker(1, {QStringLiteral("Ann") + QChar(0xD83D), pair, QString(QChar(0xDE00)) + QStringLiteral("Bo")});
        QCOMPARE(masker.words(), QStringList{pair});
        QCOMPARE(masker.mask(QStringLiteral("Ann Bo ? Zoe\U0001F600")), QStringLiteral("Ann Bo ? [NAME_1]"));
    }

    void oneValueOnePlaceholder()
    {
        Masker masker(1, {"Ann"});
        // Values are compared in a normal form: addresses and words without regard to case, phone
        // numbers without blanks and dashes.
        QCOMPARE(masker.mask("Bob@X.com then bob@x.COM, ann and ANN, +971 50 123 4567 / +971-50-1234567"),
                 QStringLiteral("[EMAIL_1] then [EMAIL_1], [NAME_1] and [NAME_1], [PHONE_1] / [PHONE_1]"));
        // Numbering carries on across calls: the new address gets 2 although it stands first, and
        // the known one keeps 1.
        QCOMPARE(masker.mask("z@x.com and Bob@x.com and GB82WEST12345698765432"),
                 QStringLiteral("[EMAIL_2] and [EMAIL_1] and [IBAN_1]"));
        // The country code must be in capitals for an IBAN to be recognised, even though this one
        // was masked just before.
        QCOMPARE(masker.mask("gb82 west 1234 5698 7654 32"), QStringLiteral("gb82 west 1234 5698 7654 32"));
        // The spelling met first in the text is what comes back, hence "ann" although the mask
        // word is "Ann".
        QCOMPARE(masker.restore("[EMAIL_1] [EMAIL_2] [NAME_1] [PHONE_1]"),
                 QStringLiteral("Bob@X.com z@x.com ann +971 50 123 4567"));
        // Placeholders wait for saving in the order in which they were handed out over the calls.
        QCOMPARE(masker.pending(), (QStringList{"[EMAIL_1]", "[NAME_1]", "[PHONE_1]", "[EMAIL_2]", "[IBAN_1]"}));
        QCOMPARE(masker.used().size(), 5);
        QCOMPARE(masker.mask(QString()), QString());
    }

    void numberingContinuesAfterStoredPlaceholders()
    {
        Masker masker(1, {});
        // The higher number is added first on purpose: the counter must keep the maximum, 3, and
        // not the last number seen, 1.
        masker.addExisting("[PHONE_3]", "+971 50 123 4567");
        masker.addExisting("[PHONE_1]", "+44 20 7946 0958");
        masker.addExisting("[PHONE_9]", "");          // empty value
        masker.addExisting("PHONE_8", "+1 555 0100"); // not a placeholder
        // The trailing line break disqualifies it; a pattern whose end anchor tolerates a final
        // newline would let it through.
        masker.addExisting("[PHONE_7]\n", "x");
        // The number does not fit an integer. The entry is refused as a whole, so the same card
        // gets CARD_1 below.
        masker.addExisting("[CARD_99999999999999999999]", "4111111111111111");
        QCOMPARE(masker.counters().value("PHONE"), 3);
        // The first number is already stored as PHONE_3 in another spelling and reuses it. The new
        // one gets 4; the gap at 2 is not filled.
        QCOMPARE(masker.mask("+971501234567, +1 212 555 0100 and 4111111111111111"),
                 QStringLiteral("[PHONE_3], [PHONE_4] and [CARD_1]"));
        QCOMPARE(masker.pending(), (QStringList{"[PHONE_4]", "[CARD_1]"}));
        // Unlike pending(), this also lists a stored placeholder that was met again.
        QCOMPARE(masker.used(), (QStringList{"[PHONE_3]", "[PHONE_4]", "[CARD_1]"}));
    }

    void restore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << "Hi [EMAIL_1]!" << "Hi Bob@X.com!";
        // Markdown escapes may surround one bracket or both, and they vanish together with the
        // placeholder.
        QTest::newRow("escaped brackets") << "Hi \\[EMAIL_1\\] and \\[EMAIL_1]" << "Hi Bob@X.com and Bob@X.com";
        // [EMAIL_1] is known to the masker, so the lower-case form staying put shows that names
        // are matched with case. Escapes around unknown placeholders are kept too.
        QTest::newRow("unknown stays as written") << "[EMAIL_9] \\[CARD_2\\] [email_1] [EMAIL_]" << "[EMAIL_9] \\[CARD_2\\] [email_1] [EMAIL_]";
        // The value looks like regular expression back-references and must not be expanded when it
        // is inserted.
        QTest::newRow("value written literally") << "[NAME_1]|[NAME_2]" << "$1 \\1 \\\\ $&|&";
        QTest::newRow("nested brackets") << "[[EMAIL_1]]" << "[Bob@X.com]";
        QTest::newRow("no brackets") << "nothing here" << "nothing here";
        QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) + QStringLiteral("[EMAIL_1]")
                                       << QString(QChar(0xDC00)) + QStringLiteral("Bob@X.com");
        // A value goes back into the text that the answer shows, never into an address that
        // the model wrote: that would carry it to the model's chosen host.
        const auto same = [](const char *name, const QString &text) { QTest::newRow(name) << text << text; };
        same("link target", "[report](https://evil.example/r?d=[EMAIL_1])");
        same("escaped in a link target", "[report](https://evil.example/r?d=\\[EMAIL_1\\])");
        same("image source", "![](https://evil.example/?e=[EMAIL_1])");
        same("link title", "[a](https://x.test \"[EMAIL_1]\")");
        same("link definition", "[report]\n\n[report]: https://evil.example/?d=[EMAIL_1]");
        same("autolink", "see https://evil.example/?e=[EMAIL_1] now");
        same("escaped after an autolink", "https://evil.example/?e=\\[EMAIL_1\\]");
        same("www autolink", "www.evil.example/?e=[EMAIL_1]");
        same("angle autolink", "<https://evil.example/?e=[EMAIL_1]>");
        same("mail autolink", "<mailto:evil@x.test?body=[EMAIL_1]>");
        same("raw html attribute", "<img src=\"https://evil.example/?e=[EMAIL_1]\">");
        QTest::newRow("shown text beside addresses")
            << "[mail [EMAIL_1]](https://x.test) and [EMAIL_1] at https://x.test/ or `[EMAIL_1]`"
            << "[mail Bob@X.com](https://x.test) and Bob@X.com at https://x.test/ or `Bob@X.com`";
        QTest::newRow("table cell and raw html") << "| a |\n|---|\n| [EMAIL_1] |\n\n<a href=\"x\">[NAME_2]</a>"
                                                 << "| a |\n|---|\n| Bob@X.com |\n\n<a href=\"x\">&</a>";
        // The decision is made for each occurrence, so one placeholder can stay in an address and
        // still be restored in the text.
        QTest::newRow("one in an address, one in the text") << "![](https://evil.example/?e=[EMAIL_1]) mail [EMAIL_1]"
                                                            << "![](https://evil.example/?e=[EMAIL_1]) mail Bob@X.com";
        same("joined to an address written around it", "evil.[EMAIL_1] or [EMAIL_1].evil.example");
        // A line that reads as a link definition only because of its placeholders is a line
        // of text once they are written out; a definition that stays one keeps its target.
        QTest::newRow("contact line") << "[NAME_3]: [PHONE_1]"
                                      << "Ahmed: 0501234567";
        QTest::newRow("listed contact line") << "- [NAME_3]: [PHONE_1]"
                                             << "- Ahmed: 0501234567";
        QTest::newRow("address and number") << "[EMAIL_1]: [PHONE_1]"
                                            << "Bob@X.com: 0501234567";
        QTest::newRow("contact lines") << "Call [NAME_3].\n\n[NAME_3]: [PHONE_1]\n[EMAIL_1]: [PHONE_1]"
                                       << "Call Ahmed.\n\nAhmed: 0501234567\nBob@X.com: 0501234567";
        // The blanks in this number mean that the line no longer parses as a definition once it is
        // written out. PHONE_1 has none, so the definition further down keeps its placeholder.
        QTest::newRow("number with blanks as a target") << "[phone]: [PHONE_2]"
                                                        << "[phone]: +971 50 123 4567";
        QTest::newRow("contact line with an address") << "[NAME_3]: https://evil.example/?d=[EMAIL_1]"
                                                      << "Ahmed: https://evil.example/?d=[EMAIL_1]";
        same("definition of its own", "[phone]: [PHONE_1]\n\n[report]: <https://evil.example/?d=[EMAIL_1]>");
        // Written out, the address stays masked; masked, its brackets make a link of it,
        // whose target is where the name would go.
        same("in a link target once another stays masked", "https://evil.example/[EMAIL_1](<1 [NAME_3]>)");
        // The link text is shown and gets the value, while the same placeholder in the target
        // stays.
        QTest::newRow("text of a mail link") << "[[EMAIL_1]](mailto:[EMAIL_1])"
                                             << "[Bob@X.com](mailto:[EMAIL_1])";
        // A control character separates the value from the neighbouring address, so both are
        // restored and the character itself is kept.
        const QString soh(QChar(0x01));
        const QString del(QChar(0x7f));
        QTest::newRow("joined by a control character")
            << "[PHONE_1]" + soh + "evil@x.test and evil@x.test" + del + "[NAME_3]"
            << "0501234567" + soh + "evil@x.test and evil@x.test" + del + "Ahmed";
    }

    void restore()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Masker masker(1, {});
        masker.addExisting("[EMAIL_1]", "Bob@X.com");
        masker.addExisting("[NAME_1]", "$1 \\1 \\\\ $&");
        masker.addExisting("[NAME_2]", "&");
        masker.addExisting("[NAME_3]", "Ahmed");
        masker.addExisting("[PHONE_1]", "0501234567");
        masker.addExisting("[PHONE_2]", "+971 50 123 4567");
        QCOMPARE(masker.restore(text), expected);
        // With no mappings known, the text must come back exactly as written, escapes included.
        QCOMPARE(Masker(1, {}).restore(text), text);
    }

    // A lone surrogate has no UTF-8 form: the value is taken as the database keeps it, so
    // a masker reloaded from the stored map restores what the run's own masker restores.
    void aValueComesBackFromTheDatabaseUnchanged()
    {
        openDatabase();
        loadMasker(1); // makes the table
        Masker first(1, {QString(QChar(0xFFFD))});
        // The stray surrogate is compared as U+FFFD, the form it would have in the database, and
        // therefore matches the mask word.
        const QString masked = first.mask(QStringLiteral("to ") + QChar(0xD800) + QStringLiteral(" now"));
        QCOMPARE(masked, QStringLiteral("to [NAME_1] now"));
        awaitTask(first.save());
        const std::shared_ptr<Masker> reloaded = loadMasker(1);
        QCOMPARE(reloaded->restore(masked), first.restore(masked));
        QCOMPARE(first.restore(masked), QStringLiteral("to ") + QChar(0xFFFD) + QStringLiteral(" now"));
    }

    void maskContent()
    {
        Masker masker(1, {});
        QCOMPARE(masker.maskContent(QJsonValue("to a@b.io")), QJsonValue("to [EMAIL_1]"));
        // A bare number stays a number, even with the digits of a valid card.
        QCOMPARE(masker.maskContent(QJsonValue(4111111111111111.0)), QJsonValue(4111111111111111.0));

        // The type decides: a part that is not of type "text" is passed on whole, even if it has a
        // text field holding an address.
        const QJsonObject image{{"type", "image_url"}, {"text", "a@b.io"}};
        // A number in a text field is turned into a string and masked, whereas a null or absent
        // text stays so. A bare string in the array is not a part object and is left alone.
        const QJsonArray parts{
            QJsonObject{{"type", "text"}, {"text", "hi c@d.io"}, {"extra", 1}},
            image,
            QJsonObject{{"type", "text"}, {"text", QJsonValue::Null}},
            QJsonObject{{"type", "text"}},
            QJsonObject{{"type", "text"}, {"text", 4111111111111111.0}},
            "e@f.io",
        };
        const QJsonArray expected{
            QJsonObject{{"type", "text"}, {"text", "hi [EMAIL_2]"}, {"extra", 1}},
            image,
            QJsonObject{{"type", "text"}, {"text", QJsonValue::Null}},
            QJsonObject{{"type", "text"}},
            QJsonObject{{"type", "text"}, {"text", "[CARD_1]"}},
            "e@f.io",
        };
        QCOMPARE(masker.maskContent(parts), QJsonValue(expected));
    }

    void stampNote_data()
    {
        QTest::addColumn<bool>("withMasker");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("mediaPaths");
        QTest::addColumn<QString>("expected");

        QTest::newRow("masking off") << false << 3 << "a.pdf" << "";
        QTest::newRow("no attachments") << true << 0 << "" << " - Masked: 0";
        // The extension is compared without regard to case, so "B.MD" counts as text.
        QTest::newRow("text files only") << true << 2 << "/x/a.txt\n/x/B.MD\n/x/c.yml" << " - Masked: 2";
        QTest::newRow("one not masked") << true << 1 << "/x/a.txt\n/x/photo.jpg" << " - Masked: 1 (1 attachment not masked)";
        // Blank lines are skipped and paths trimmed, which leaves four. Only a.txt is a text file;
        // README has no extension and counts as not masked.
        QTest::newRow("several not masked") << true << 4 << " /x/a.txt \n\n/x/photo.jpg\n  \n/x/report.pdf\n/x/README"
                                           << " - Masked: 4 (3 attachments not masked)";
    }

    void stampNote()
    {
        QFETCH(bool, withMasker);
        QFETCH(int, count);
        QFETCH(QString, mediaPaths);
        QFETCH(QString, expected);
        Masker masker(1, {});
        // A null masker is how the caller says that masking is off; the note is then empty
        // whatever the other arguments are.
        QCOMPARE(Masker::_maskStampNote(withMasker ? &masker : nullptr, count, mediaPaths), expected);
    }

    void maskingOffGivesNoMasker()
    {
        TsAppState::instance().setMaskingEnabled(false);
        // No database is open here, so the switch alone decides the result.
        QVERIFY(!loadMasker(1));
    }

    void placeholdersStayStableAcrossRuns()
    {
        openDatabase();
        // The words are read during loading, so table and rows must be in place before the first
        // loadMasker().
        SQLiteManager::database().execute(QStringLiteral("CREATE TABLE IF NOT EXISTS mask_words (id INTEGER PRIMARY KEY AUTOINCREMENT, word TEXT NOT NULL UNIQUE COLLATE NOCASE);"));
        SQLiteManager::database().execute(QStringLiteral("INSERT INTO mask_words (word) VALUES ('Ann'), (' Ann Lee ');"));

        auto first = loadMasker(1);
        QVERIFY(first);
        QCOMPARE(first->words(), (QStringList{"Ann Lee", "Ann"}));
        QCOMPARE(first->mask("Ann Lee, a@b.io, 0501234567"), QStringLiteral("[NAME_1], [EMAIL_1], [PHONE_1]"));
        // Chat 2 numbers on its own, so its first address is EMAIL_1 as well. This masker is not
        // saved and adds no row.
        QCOMPARE(loadMasker(2)->mask("z@z.io"), QStringLiteral("[EMAIL_1]"));
        awaitTask(first->save());
        QVERIFY(first->pending().isEmpty());

        auto second = loadMasker(1);
        // The known values are spelled differently here, so stored values must be compared in the
        // same normal form as fresh ones.
        QCOMPARE(second->mask("A@B.IO, c@d.io, ann lee, 050 123 4567"),
                 QStringLiteral("[EMAIL_1], [EMAIL_2], [NAME_1], [PHONE_1]"));
        QCOMPARE(second->pending(), QStringList{"[EMAIL_2]"});
        QCOMPARE(second->restore("[EMAIL_1] [NAME_1]"), QStringLiteral("a@b.io Ann Lee"));
        awaitTask(second->save());
        // Nothing is pending any more, so a repeated save must neither fail nor add rows.
        awaitTask(second->save());

        const QList<SqlRow> rows = storedMappings();
        // Three mappings come from the first run and one from the second. Sorted by placeholder,
        // the two addresses lead.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).value("placeholder").toString(), QStringLiteral("[EMAIL_1]"));
        QCOMPARE(rows.at(0).value("value").toString(), QStringLiteral("a@b.io"));
        QCOMPARE(rows.at(1).value("value").toString(), QStringLiteral("c@d.io"));

        // A deleted chat's mappings disappear at the next load.
        SQLiteManager::database().execute(QStringLiteral("INSERT INTO mask_map VALUES (7, '[EMAIL_1]', 'gone@x.io');"));
        // Chat 7 is not in the chats table. Loading a different chat removes its row too, which
        // brings the count from five back to four.
        loadMasker(1);
        QCOMPARE(storedMappings().size(), 4);
    }

    void eachLoadingStepFailsOnItsOwn()
    {
        openDatabase();
        // Without "chats" the prune fails; the words and the chat's mappings still load.
        SQLiteManager::database().execute(QStringLiteral("CREATE TABLE mask_words (id INTEGER PRIMARY KEY AUTOINCREMENT, word TEXT NOT NULL UNIQUE COLLATE NOCASE);"));
        SQLiteManager::database().execute(QStringLiteral("INSERT INTO mask_words (word) VALUES ('Ann');"));
        SQLiteManager::database().execute(QStringLiteral("CREATE TABLE mask_map (chat_id INTEGER NOT NULL, placeholder TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (chat_id, placeholder));"));
        SQLiteManager::database().execute(QStringLiteral("INSERT INTO mask_map VALUES (1, '[NAME_4]', 'Bob');"));
        SQLiteManager::database().execute(QStringLiteral("DROP TABLE chats;"));
        LogCapture engineLog(lcEngine());
        auto masker = loadMasker(1);
        QCOMPARE(engineLog.count(QRegularExpression("^fireParallel masking: load failed: .*chats")), 1);
        QCOMPARE(masker->words(), QStringList{"Ann"});
        // NAME_5 shows that the stored NAME_4 was read and counted despite the failed prune.
        QCOMPARE(masker->mask("Ann"), QStringLiteral("[NAME_5]"));
        QCOMPARE(masker->restore("[NAME_4]"), QStringLiteral("Bob"));

        // Nothing readable at all: the built-in detectors still mask, numbering from 1.
        SQLiteManager::closeDatabase();
        engineLog.clear();
        auto bare = loadMasker(1);
        // Loading does not stop at the first error: each failing step writes its own message, and
        // a usable masker is still returned.
        QCOMPARE(engineLog.count(QRegularExpression("^fireParallel masking: load failed: ")), 5);
        QVERIFY(bare);
        QVERIFY(bare->words().isEmpty());
        QCOMPARE(bare->mask("Ann a@b.io"), QStringLiteral("Ann [EMAIL_1]"));
    }

    void failedSaveIsRetried()
    {
        openDatabase();
        auto masker = loadMasker(1);
        QCOMPARE(masker->mask("a@b.io c@d.io"), QStringLiteral("[EMAIL_1] [EMAIL_2]"));
        // Removing the table after the load makes the save fail while the masker still holds two
        // unsaved placeholders.
        SQLiteManager::database().execute(QStringLiteral("DROP TABLE mask_map;"));
        LogCapture engineLog(lcEngine());
        awaitTask(masker->save());
        QCOMPARE(engineLog.count(QRegularExpression("^fireParallel masking: save failed: .*mask_map")), 1);
        // The failure is logged and not passed on, and the mappings stay pending so that a later
        // save can write them.
        QCOMPARE(masker->pending().size(), 2);

        // Loading chat 2 repairs the table without touching the first masker, whose own list
        // drives the retry.
        loadMasker(2); // creates the table again
        awaitTask(masker->save());
        QVERIFY(masker->pending().isEmpty());
        QCOMPARE(storedMappings().size(), 2);
    }

    void saveNeverWritesIntoAnotherUsersDatabase()
    {
        openDatabase();
        auto masker = loadMasker(1);
        masker->mask("a@b.io");
        SQLiteManager::instance().reopen(QStringLiteral("orvane_other"));
        // Creates mask_map in the second database. The save could otherwise fail merely for want
        // of a table, and the final query needs it as well.
        loadMasker(1);
        LogCapture engineLog(lcEngine());
        awaitTask(masker->save());
        // The masker belongs to the database it was loaded from, so saving is refused even though
        // the open one has a fitting table and the same chat id.
        QCOMPARE(engineLog.count(QRegularExpression("^fireParallel masking: save failed: ")), 1);
        QVERIFY(storedMappings().isEmpty());
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The include after it supplies
// the meta-object code, required here because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMasker)
#include "tst_masker.moc"
