/*
 * Checks the pane list of a run and the stamp line put above answers: pane width, patching,
 * display names, response types, time format and the building of panes from earlier exchanges.
 * Panes are stored as QJsonObject in the TsAppState singleton, and tests read them back through
 * SessionPane::fromJson() to compare typed fields. Because that singleton is shared by the tests,
 * init() resets it before each one. Patches are tied to a run generation, so a test must advance
 * the generation before it patches.
 */
#include "app_state.h"
#include "custom_code/actions/prompt_engine/message_stamp.h"
#include "custom_code/actions/prompt_engine/session_pane.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace PromptEngine;

namespace {

// Smallest pane the patch test needs. The status starts as "thinking" so that a patch to "done"
// can be seen.
QJsonObject pane(const QString &model, const QString &message)
{
    return QJsonObject{{QStringLiteral("model"), model}, {QStringLiteral("message"), message},
                       {QStringLiteral("status"), QStringLiteral("thinking")}};
}

// The stamp shape that the clipboard copy looks for to drop the stamp line.
const QRegularExpression &clipboardStampShape()
{
    // Anchored at the start but not at the end, so a provider, a mask note and the answer may
    // follow the mark. The dot doesn't match a line break, which means the stamp has to be on the
    // very first line. The two code points are ✓ and ✗.
    static const QRegularExpression shape(
        QStringLiteral("^.+ - \\d{2}:\\d{2} - \\d{2}-\\d{2}-\\d{4} - ZDR [\\x{2713}\\x{2717}]"));
    return shape;
}

} // namespace

class TestSessionPane : public QObject
{
    Q_OBJECT
private slots:
    void init() { TsAppState::instance().resetToDefaultsForTesting(); }

    void widthRule_data()
    {
        QTest::addColumn<double>("screenWidth");
        QTest::addColumn<int>("panes");
        QTest::addColumn<double>("expected");
        // The expected widths fit (window - 176) / columns - 16: 1440 - 176 = 1264, a third of
        // that is 421.33, less 16 gives 405.33.
        QTest::newRow("1440 x3") << 1440.0 << 3 << 1264.0 / 3 - 16;
        // A window below 1440 is reckoned as 1440, hence the same result as the row above.
        QTest::newRow("narrow window counts as 1440") << 500.0 << 3 << 1264.0 / 3 - 16;
        QTest::newRow("1440 x1") << 1440.0 << 1 << 1248.0;
        // Without the cap this would be 3000 - 176 - 16 = 2808.
        QTest::newRow("capped at 1280") << 3000.0 << 1 << 1280.0;
        // Eight panes still share the width of six columns; the rest don't make the panes
        // narrower.
        QTest::newRow("six columns") << 2560.0 << 8 << 2384.0 / 6 - 16;
        QTest::newRow("five columns") << 1900.0 << 5 << 328.8;
        // 1264 / 6 - 16 is about 195, so the floor of 325 applies.
        QTest::newRow("floor 325, many panes") << 1000.0 << 16 << 325.0;
        QTest::newRow("floor 325, four panes") << 1280.0 << 4 << 325.0;
        // Zero panes must not lead to a division by zero; the window width itself comes back,
        // raised to 1440 if it is less.
        QTest::newRow("no panes gives the window") << 1700.0 << 0 << 1700.0;
        QTest::newRow("no panes, narrow") << 300.0 << 0 << 1440.0;
        // NaN compares false with everything, so a plain "less than 1440" test would let it
        // through; it has to end up as 1440 as well.
        QTest::newRow("width not a number") << qQNaN() << 1 << 1248.0;
    }
    void widthRule()
    {
        QFETCH(double, screenWidth);
        QFETCH(int, panes);
        QFETCH(double, expected);
        // Thirds and sixths have no exact double value, hence the fuzzy comparison. The message
        // prints the computed width when a row fails.
        QVERIFY2(qFuzzyCompare(windowWidthFor(panes, screenWidth), expected),
                 qPrintable(QString::number(windowWidthFor(panes, screenWidth))));
    }

    void patchAppliesOnlyToTheCurrentRunAndAnExistingPane()
    {
        TsAppState &state = TsAppState::instance();
        // Advancing twice makes the first number stale, like that of a run which a newer one has
        // replaced.
        const qint64 older = advanceRunGeneration();
        const qint64 current = advanceRunGeneration();
        QCOMPARE(runGeneration(), current);
        state.sessionPanes = {pane(QStringLiteral("a/1"), QStringLiteral("m1")), pane(QStringLiteral("b/2"), QString()),
                              pane(QStringLiteral("c/3"), QString())};
        const QList<QJsonObject> before = state.sessionPanes;
        // Created after the list is filled, so the count covers the patches alone.
        QSignalSpy changed(&state, &TsAppState::changed);

        const QJsonObject patch{{QStringLiteral("status"), QStringLiteral("done")},
                                {QStringLiteral("docPath"), QStringLiteral("/x.csv")}};
        // Refusals: a stale generation, then an index well past the end, one just past it (3 for
        // three panes) and a negative one. None may alter the list or emit changed().
        QVERIFY(!patchSession(older, 1, patch));
        QVERIFY(!patchSession(current, 5, patch));
        QVERIFY(!patchSession(current, 3, patch));
        QVERIFY(!patchSession(current, -1, patch));
        QCOMPARE(state.sessionPanes, before);
        QCOMPARE(changed.count(), 0);

        // A copy of a QList shares its data until one side is written to. The patch must therefore
        // write to a list of its own and not through the shared data.
        const QList<QJsonObject> held = state.sessionPanes;
        QVERIFY(patchSession(current, 1, patch));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(held, before); // a reader's earlier list stays as it was
        // The patch is merged key by key: status is overwritten, docPath is added and model, which
        // the patch doesn't name, survives.
        const QJsonObject patched = state.sessionPanes.at(1);
        QCOMPARE(patched.value(QStringLiteral("model")).toString(), QStringLiteral("b/2"));
        QCOMPARE(patched.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        QCOMPARE(patched.value(QStringLiteral("docPath")).toString(), QStringLiteral("/x.csv"));
        QCOMPARE(state.sessionPanes.at(0), before.at(0));

        // The generation is still current here, so the empty list alone must cause the refusal.
        state.sessionPanes.clear();
        QVERIFY(!patchSession(current, 0, patch));
        QVERIFY(state.sessionPanes.isEmpty());
    }

    void friendlyNameTakesTheFirstUsableCatalogueName()
    {
        // The entries for x/two are tried in order: the first has no name and is passed over, the
        // second wins, the third is not reached.
        TsAppState::instance().aiModelList = {
            QJsonObject{{QStringLiteral("id"), QStringLiteral("x/blank")}, {QStringLiteral("name"), QStringLiteral("  ")}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("x/two")}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("x/two")}, {QStringLiteral("name"), QStringLiteral(" Two ")}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("x/two")}, {QStringLiteral("name"), QStringLiteral("Later")}},
            QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("name"), QStringLiteral("Seven")}},
        };
        // The blanks around the name are kept; trimming serves just to tell whether a name is
        // blank.
        QCOMPARE(friendlyName(QStringLiteral("x/two")), QStringLiteral(" Two "));
        // A blank name counts as none, and the id stands in for it, as it does for an unknown
        // model.
        QCOMPARE(friendlyName(QStringLiteral("x/blank")), QStringLiteral("x/blank"));
        QCOMPARE(friendlyName(QStringLiteral("x/missing")), QStringLiteral("x/missing"));
        // A numeric id in the catalogue is compared by its text.
        QCOMPARE(friendlyName(QStringLiteral("7")), QStringLiteral("Seven"));
    }

    void cleanType_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper case with blanks") << QJsonValue(QStringLiteral("  IMAGE ")) << "image";
        QTest::newRow("audio") << QJsonValue(QStringLiteral("audio")) << "audio";
        QTest::newRow("error") << QJsonValue(QStringLiteral("Error")) << "error";
        // A known word elsewhere perhaps, but not one of image, audio or error, so it falls back
        // to text like absent and null values do.
        QTest::newRow("loading") << QJsonValue(QStringLiteral("loading")) << "text";
        QTest::newRow("video") << QJsonValue(QStringLiteral("video")) << "text";
        QTest::newRow("empty") << QJsonValue(QString()) << "text";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "text";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "text";
    }
    void cleanType()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        // Qualified because the test method of the same name would otherwise hide the function.
        QCOMPARE(toText(PromptEngine::cleanType(value)), expected);
        // The QVariant form must agree with the JSON form, also for undefined and null, which turn
        // into an invalid and a null variant.
        QCOMPARE(toText(PromptEngine::cleanType(value.toVariant())), expected);
    }

    void headerTimestampPadsTimeAndDate()
    {
        QCOMPARE(headerTimestamp(QDateTime(QDate(2025, 4, 3), QTime(9, 5))), QStringLiteral("09:05 - 03-04-2025"));
        // Seconds are cut off, not rounded: 23:59:59 doesn't become midnight of the next day.
        QCOMPARE(headerTimestamp(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))),
                 QStringLiteral("23:59 - 31-12-2025"));
    }

    void stamp_data()
    {
        QTest::addColumn<QString>("privacy");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("maskNote");
        QTest::addColumn<QString>("expected");
        const QString base = QStringLiteral("Claude 3.5 Sonnet - 09:05 - 03-04-2025 - ");
        QTest::newRow("safe with provider") << "safe" << "Anthropic" << QString()
                                            << base + QStringLiteral("ZDR ✓ - Anthropic");
        // A provider of blanks adds neither text nor a dangling separator.
        QTest::newRow("blank provider") << "safe" << "  " << QString() << base + QStringLiteral("ZDR ✓");
        QTest::newRow("not safe") << "not_safe" << QString() << QString() << base + QStringLiteral("ZDR ✗");
        // Anything not known to be safe gets the ✗, so a missing status can't look like a
        // guarantee.
        QTest::newRow("unknown status is not safe") << "" << "P" << QString() << base + QStringLiteral("ZDR ✗ - P");
        // The mask note brings its own " - " and is appended as it stands.
        QTest::newRow("masked, attachments not masked")
            << "safe" << "Anthropic" << QStringLiteral(" - Masked: 3 (2 attachments not masked)")
            << base + QStringLiteral("ZDR ✓ - Anthropic - Masked: 3 (2 attachments not masked)");
    }
    void stamp()
    {
        QFETCH(QString, privacy);
        QFETCH(QString, provider);
        QFETCH(QString, maskNote);
        QFETCH(QString, expected);
        const QString line = messageStamp(QStringLiteral("Claude 3.5 Sonnet"),
                                          headerTimestamp(QDateTime(QDate(2025, 4, 3), QTime(9, 5))), privacy, provider);
        // The note is joined to the stamp line, then a blank line parts the stamp from the answer.
        const QString stored = stampedAnswerText(line, maskNote, QStringLiteral("Hello"));
        QCOMPARE(stored, expected + QStringLiteral("\n\nHello"));
        // Ties the writer to the reader: a change to the stamp format that the clipboard shape
        // can't match fails here.
        QVERIFY(clipboardStampShape().match(stored).hasMatch());
    }

    void errorTextCarriesTheStampWithoutProvider()
    {
        // The provider argument is left out, and the stamp then ends at the mark.
        const QString line = messageStamp(QStringLiteral("M"), QStringLiteral("09:05 - 03-04-2025"),
                                          QStringLiteral("not_safe"));
        QCOMPARE(stampedErrorText(line, QStringLiteral(" - Masked: 1"), QStringLiteral("HTTP 429")),
                 QStringLiteral("M - 09:05 - 03-04-2025 - ZDR ✗ - Masked: 1\n\nError: HTTP 429"));
    }

    // A chat with earlier openai and google answers, now sent to a Claude and a Gemini
    // model: two thinking panes in model order, then the openai history carried over.
    void runPanesPutTheModelsFirstAndCarryOverOtherPlatforms()
    {
        TsAppState &state = TsAppState::instance();
        // Gemini is left out of the catalogue on purpose, so its pane must show the model id as
        // its name.
        state.aiModelList = {QJsonObject{{QStringLiteral("id"), QStringLiteral("anthropic/claude-3.5-sonnet")},
                                         {QStringLiteral("name"), QStringLiteral("Claude 3.5 Sonnet")}}};
        const QString when = QStringLiteral("09:05 - 03-04-2025");
        const QStringList geminiExchanges{QStringLiteral("**q**\n\nG-answer")};
        const QStringList openaiExchanges{QStringLiteral("**q2**\n\nO2"), QStringLiteral("**q1**\n\nO1")};
        // The history begins with a separator, because it is meant to follow an answer placed
        // above it.
        const QString openaiHistory = QStringLiteral("\n\n---\n\n**q2**\n\nO2\n\n---\n\n**q1**\n\nO1");

        // Claude alone is on the list, which makes its pane Safe and Gemini's NotSafe.
        const QStringList zdr{QStringLiteral("anthropic/claude-3.5-sonnet")};
        QList<QJsonObject> panes{
            thinkingPane(QStringLiteral("anthropic/claude-3.5-sonnet"), QStringLiteral(" Hi "), {}, {}, {}, QString(),
                         privacyStatusOf(QStringLiteral("anthropic/claude-3.5-sonnet"), zdr), when),
            thinkingPane(QStringLiteral("google/gemini-2.0-flash-001"), QStringLiteral(" Hi "), geminiExchanges,
                         {QString()}, {QStringLiteral("text")}, QStringLiteral("\n\n---\n\n**q**\n\nG-answer"),
                         privacyStatusOf(QStringLiteral("google/gemini-2.0-flash-001"), zdr), when),
        };
        // The three lists run in parallel: entry 0 is the q2 exchange, with its image path and the
        // type image.
        const auto openai = carriedOverPane(QStringLiteral("openai/gpt-4o"), openaiExchanges,
                                            {QStringLiteral("/m/img.png"), QString()},
                                            {QStringLiteral("image"), QStringLiteral("text")}, openaiHistory,
                                            PrivacyStatus::NotSafe, when);
        QVERIFY(openai.has_value());
        panes.append(*openai);
        // A model without earlier exchanges has nothing to carry over, so no pane is made.
        QVERIFY(!carriedOverPane(QStringLiteral("x-ai/grok-2"), {}, {}, {}, QString(), PrivacyStatus::Safe, when));

        QSignalSpy changed(&state, &TsAppState::changed);
        // The whole list and the width are published with one changed() signal, so a listener is
        // not called once for each pane.
        showRunPanes(panes, 1440);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.sessionPanes.size(), 3);
        QVERIFY(qFuzzyCompare(state.paneWidth, 1264.0 / 3 - 16));

        const SessionPane claude = SessionPane::fromJson(state.sessionPanes.at(0));
        QCOMPARE(claude.name, QStringLiteral("Claude 3.5 Sonnet"));
        QCOMPARE(claude.question, QStringLiteral(" Hi "));
        // Turns are the earlier exchanges plus the one now running: 0 + 1 here, 1 + 1 for Gemini.
        // The carried pane has no new question, so its two earlier exchanges make 2.
        QCOMPARE(claude.turns, 1);
        QCOMPARE(claude.status, PaneStatus::Thinking);
        QCOMPARE(claude.privacyStatus, PrivacyStatus::Safe);
        // Present but empty, which is not the same as absent; the reload test below covers the
        // absent case.
        QCOMPARE(claude.docPath, std::optional<QString>(QString()));
        QVERIFY(qFuzzyCompare(claude.windowWidth, state.paneWidth));

        const SessionPane gemini = SessionPane::fromJson(state.sessionPanes.at(1));
        QCOMPARE(gemini.name, QStringLiteral("google/gemini-2.0-flash-001"));
        QCOMPARE(gemini.turns, 2);
        QCOMPARE(gemini.exchanges, geminiExchanges);
        QCOMPARE(gemini.privacyStatus, PrivacyStatus::NotSafe);
        // A thinking pane keeps the leading separator, since the new answer is still to come above
        // it.
        QVERIFY(gemini.message.startsWith(QStringLiteral("\n\n---\n\n")));

        const SessionPane carried = SessionPane::fromJson(state.sessionPanes.at(2));
        QCOMPARE(carried.model, QStringLiteral("openai/gpt-4o"));
        QCOMPARE(carried.status, PaneStatus::Done);
        QCOMPARE(carried.question, QString());
        QCOMPARE(carried.turns, 2);
        // With no new answer on top, the leading separator is dropped; the one between the
        // exchanges stays.
        QCOMPARE(carried.message, QStringLiteral("**q2**\n\nO2\n\n---\n\n**q1**\n\nO1"));
        // Type and media come from entry 0 of the parallel lists, not from the text exchange after
        // it.
        QCOMPARE(carried.responseType, ResponseType::Image);
        QCOMPARE(carried.mediaUrl, QStringLiteral("/m/img.png"));
        QCOMPARE(carried.audioUrl, QString());
        QCOMPARE(carried.createdAt, when);
    }

    void aReloadedPaneWithoutDocumentKeysStaysWithout()
    {
        const QJsonObject reloaded{{QStringLiteral("model"), QStringLiteral("a/b")},
                                   {QStringLiteral("status"), QStringLiteral("error")},
                                   {QStringLiteral("responseType"), QStringLiteral("error")}};
        const SessionPane pane = SessionPane::fromJson(reloaded);
        QCOMPARE(pane.status, PaneStatus::Error);
        // Missing keys become empty optionals, and toJson() must leave them out again instead of
        // writing empty strings; otherwise a load and save would change the stored pane.
        QVERIFY(!pane.docPath && !pane.docName);
        const QJsonObject back = pane.toJson();
        QVERIFY(!back.contains(QStringLiteral("docPath")));
        QCOMPARE(back.value(QStringLiteral("responseType")).toString(), QStringLiteral("error"));
    }
};

QTEST_GUILESS_MAIN(TestSessionPane)
#include "tst_session_pane.moc"
