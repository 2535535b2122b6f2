/*
 * Tests how the model catalogue becomes one selected model per platform slot, how user picks are
 * stored and dropped, and how model lists are filtered, reordered and loaded. Tests of the
 * stateful functions fill the TsAppState singleton and the stored preferences, run one function of
 * the prompt engine, and read the same places back. Coroutines are run through awaitTask, so the
 * checks after it see the final state, and a signal spy counts how often that state announced a
 * change. The state and the ZDR fetcher outlive a test function, so init resets both before each
 * one.
 */
#include "app_preferences.h"
#include "app_state.h"
#include "await_outcome.h"
#include "custom_code/actions/prompt_engine/model_catalogue.h"
#include "custom_code/actions/prompt_engine/platform_slots.h"
#include "log_capture.h"
#include "log_categories.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "test_environment.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace PromptEngine;

namespace {

// Keeps the order of the ids. Tests rely on it, since the first model of a vendor can win a slot
// and filtered lists come back in catalogue order.
QList<QJsonObject> catalogueOf(const QStringList &ids)
{
    QList<QJsonObject> entries;
    for (const QString &id : ids)
        entries.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), id.toUpper()}});
    return entries;
}

// An entry without an id yields an empty string instead of being skipped, so a result that let
// such an entry through fails the comparison.
QStringList idsOf(const QList<QJsonObject> &entries)
{
    QStringList ids;
    for (const QJsonObject &entry : entries)
        ids.append(entry.value(QStringLiteral("id")).toString());
    return ids;
}

// Reads the picks as an object keyed by slot number. A missing preference and text that is not a
// JSON object both come back as an empty object, so a test that must tell them apart compares the
// raw string.
QJsonObject storedPicks()
{
    const auto text = PlatformServices::preferences().getString(AppPreferences::pickedModels.key());
    return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
}

// Stores the text unparsed, which lets tests save malformed picks such as an array.
void storePicks(const QString &json)
{
    PlatformServices::preferences().setString(AppPreferences::pickedModels.key(), json);
}

} // namespace

class TestModelCatalogue : public QObject
{
    Q_OBJECT
private:
    // Held by pointer so that init can build a new environment for each test function and data
    // row.
    std::unique_ptr<TestEnvironment> m_env;

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        // The state is a singleton and would otherwise carry models over from the test before.
        TsAppState::instance().resetToDefaultsForTesting();
        // An empty fetcher means there is no transport, which the last row of
        // loadHonestZdrModelIds depends on.
        setZdrModelsFetcher({});
    }
    void cleanup() { m_env.reset(); }

    // A slot number indexes both the slot table and the selected models, so the two must agree in
    // length and order. Each preferred id must also begin with the prefix of its own slot, case
    // included.
    void slotTableMatchesTheDefaultSelection()
    {
        const QList<PlatformSlot> &table = platformSlots();
        QCOMPARE(table.size(), platformSlotCount);
        QStringList preferred;
        for (const PlatformSlot &slot : table) {
            QVERIFY(slot.preferredId.startsWith(slot.prefix));
            preferred.append(slot.preferredId);
        }
        QCOMPARE(preferred, TsAppState::defaultSelectedModels());
        // Pins two rows to their positions. Stored picks are keyed by slot number, so moving a row
        // would hand a saved pick to another platform.
        QCOMPARE(table.at(2).tileName, QStringLiteral("ChatGpt"));
        QCOMPARE(table.at(11).prefix, QStringLiteral("xiaomi/"));
    }

    // An empty picks cell means nothing is stored beforehand. An empty expectedPicks cell means
    // the stored text must be exactly what it was, while {} means that the picks were removed.
    void resolvesSlotZero_data()
    {
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("expectedSlot0");
        QTest::addColumn<QString>("expectedPicks");

        // The preferred model of slot 0 stands last, behind another model of the same vendor, so
        // getting claude-3.5-sonnet shows that preference beats catalogue order.
        const QStringList full = {QStringLiteral("openai/gpt-4o"), QStringLiteral("anthropic/claude-3-haiku"),
                                  QStringLiteral("anthropic/claude-3.5-sonnet")};
        const QStringList noPreferred = {QStringLiteral("openai/gpt-4o"), QStringLiteral("Anthropic/Claude-X"),
                                         QStringLiteral("anthropic/claude-3-haiku")};
        // The pick is trimmed for the lookup, but the stored text keeps its blanks.
        QTest::newRow("valid pick kept") << full << R"({"0":" anthropic/claude-3-haiku ","2":"openai/gpt-4o"})"
                                         << "anthropic/claude-3-haiku"
                                         << R"({"0":" anthropic/claude-3-haiku ","2":"openai/gpt-4o"})";
        QTest::newRow("pick of another vendor removed") << full << R"({"0":"openai/gpt-4o"})"
                                                        << "anthropic/claude-3.5-sonnet" << "{}";
        // Slot 1 is cleaned up together with slot 0: google/x is not in the catalogue either, so
        // both keys go.
        QTest::newRow("pick gone from catalogue") << full << R"({"0":"anthropic/claude-2","1":"google/x"})"
                                                  << "anthropic/claude-3.5-sonnet" << "{}";
        // A pick must equal a catalogue id letter for letter. Case is ignored only for the vendor
        // prefix, as the next row shows.
        QTest::newRow("pick differing in case") << full << R"({"0":"anthropic/Claude-3-haiku"})"
                                                << "anthropic/claude-3.5-sonnet" << "{}";
        QTest::newRow("first vendor id, case-blind prefix") << noPreferred << "" << "Anthropic/Claude-X" << "";
        // With neither a usable pick nor a vendor model, the slot keeps what it had, here the
        // default. Text that does not parse counts as no picks and is not overwritten.
        QTest::newRow("no vendor model keeps current")
            << QStringList{QStringLiteral("openai/gpt-4o")} << "not json" << "anthropic/claude-3.5-sonnet"
            << "";
    }
    void resolvesSlotZero()
    {
        QFETCH(QStringList, catalogue);
        QFETCH(QString, picks);
        QFETCH(QString, expectedSlot0);
        QFETCH(QString, expectedPicks);
        if (!picks.isEmpty())
            storePicks(picks);
        TsAppState &state = TsAppState::instance();
        state.aiModelList = catalogueOf(catalogue);
        // Created after the set-up, so it counts what the build announces: one signal for the
        // whole list, not one for each slot.
        QSignalSpy changed(&state, &TsAppState::changed);

        awaitTask(buildDynamicSelectedModels());

        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.selectedModels.size(), platformSlotCount);
        QCOMPARE(state.selectedModels.at(0), expectedSlot0);
        // Each catalogue above holds this model, so slot 2 must resolve to it whatever happens to
        // slot 0.
        QCOMPARE(state.selectedModels.at(2), QStringLiteral("openai/gpt-4o"));
        // The raw text is compared because storedPicks would turn both a missing value and
        // malformed text into the same empty object.
        if (expectedPicks.isEmpty())
            QCOMPARE(PlatformServices::preferences().getString(AppPreferences::pickedModels.key()),
                     picks.isEmpty() ? std::nullopt : std::optional<QString>(picks));
        else
            QCOMPARE(storedPicks(), QJsonDocument::fromJson(expectedPicks.toUtf8()).object());
    }

    // The first half runs without a catalogue. The pick for slot 0 names another vendor and would
    // be removed by a normal build, but here it must stay.
    void emptyCatalogueOrUnresolvedSlotsChangeNothing()
    {
        TsAppState &state = TsAppState::instance();
        storePicks(QStringLiteral(R"({"0":"openai/gpt-4o"})"));
        QSignalSpy changed(&state, &TsAppState::changed);
        awaitTask(buildDynamicSelectedModels());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(storedPicks().value(QStringLiteral("0")).toString(), QStringLiteral("openai/gpt-4o"));

        // With no current models, slots without a vendor model cannot resolve.
        state.selectedModels.clear();
        // Slot 0 could resolve now, yet no partial list may be stored. The spy still counts from
        // the first half, so 0 covers both builds.
        state.aiModelList = catalogueOf({QStringLiteral("anthropic/claude-3.5-sonnet")});
        awaitTask(buildDynamicSelectedModels());
        QCOMPARE(changed.count(), 0);
        QVERIFY(state.selectedModels.isEmpty());
    }

    void rememberPickedModelMergesAndIgnoresBadInput()
    {
        // The pick for slot 3 must survive, which shows that a new pick is merged into the stored
        // object. Of the four calls below only the first takes effect: 16 and -1 lie outside slots
        // 0 to 15, and the last id is blank once trimmed.
        storePicks(QStringLiteral(R"({"3":"x-ai/grok-2"})"));
        awaitTask(rememberPickedModel(0, QStringLiteral("  anthropic/claude-3-haiku ")));
        awaitTask(rememberPickedModel(16, QStringLiteral("cohere/x")));
        awaitTask(rememberPickedModel(-1, QStringLiteral("anthropic/y")));
        awaitTask(rememberPickedModel(5, QStringLiteral("   ")));
        const QJsonObject expected{{QStringLiteral("0"), QStringLiteral("anthropic/claude-3-haiku")},
                                   {QStringLiteral("3"), QStringLiteral("x-ai/grok-2")}};
        QCOMPARE(storedPicks(), expected);

        storePicks(QStringLiteral("[1,2]")); // not an object: start afresh
        // 15 is the highest slot accepted, next to the rejected 16 above.
        awaitTask(rememberPickedModel(15, QStringLiteral("cohere/command-r")));
        QCOMPARE(storedPicks(), (QJsonObject{{QStringLiteral("15"), QStringLiteral("cohere/command-r")}}));
    }

    // The rows share one catalogue, built in the test body. Expected ids are in its order unless a
    // selected model is moved to the front.
    void filterCuratedModels_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("zdrOnly");
        QTest::addColumn<QStringList>("zdrIds");
        QTest::addColumn<QStringList>("expected");

        // The slot table translates the name: MiMo leads to xiaomi/, which the name alone would
        // not give.
        QTest::newRow("MiMo") << "MiMo" << "" << false << QStringList{} << QStringList{"xiaomi/mimo-a", "xiaomi/mimo-b"};
        QTest::newRow("sonar keyword") << " Sonar " << "" << false << QStringList{}
                                       << QStringList{"perplexity/sonar", "Perplexity/sonar-pro"};
        // A name outside the table is lower-cased and used as the vendor itself. The slash belongs
        // to the match, so acmecorp/two stays out.
        QTest::newRow("name outside the table") << "Acme" << "" << false << QStringList{} << QStringList{"acme/one"};
        QTest::newRow("selected moves first") << "ChatGpt" << "openai/gpt-4o" << false << QStringList{}
                                              << QStringList{"openai/gpt-4o", "openai/o1"};
        QTest::newRow("zdr only") << "Claude" << "" << true << QStringList{"anthropic/claude-b"}
                                  << QStringList{"anthropic/claude-b"};
        // With zdrOnly set, an empty list lets nothing through; it does not switch the filter off.
        QTest::newRow("zdr only, empty list") << "Claude" << "" << true << QStringList{} << QStringList{};
        QTest::newRow("empty name") << "" << "" << false << QStringList{} << QStringList{};
    }
    void filterCuratedModels()
    {
        QFETCH(QString, platform);
        QFETCH(QString, selected);
        QFETCH(bool, zdrOnly);
        QFETCH(QStringList, zdrIds);
        QFETCH(QStringList, expected);
        QList<QJsonObject> catalogue = catalogueOf(
            {QStringLiteral("openai/o1"), QStringLiteral("xiaomi/mimo-a"), QStringLiteral("anthropic/claude-a"),
             QStringLiteral("perplexity/sonar"), QStringLiteral("openai/gpt-4o"), QStringLiteral("acme/one"),
             QStringLiteral("Perplexity/sonar-pro"), QStringLiteral("anthropic/claude-b"), QStringLiteral("xiaomi/mimo-b"),
             QStringLiteral("acmecorp/two")});
        // Without an id the entry belongs to no vendor, so it may not appear in any result.
        catalogue.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("no id")}});
        // The leading :: is needed because the test slot of the same name hides the function
        // inside this class. The tests below do the same.
        QCOMPARE(idsOf(::filterCuratedModels(catalogue, platform, selected, zdrIds, zdrOnly)), expected);
    }

    // A match may come from an id, a name or a bare string, ignoring case and outer blanks. The
    // matched entry moves to the front and the rest keep their order: pinning c turns a, null, b,
    // plain, c into c, a, null, b, plain.
    void pinSelectedModelToTop()
    {
        const QJsonObject a{{QStringLiteral("id"), QStringLiteral("x-ai/grok")}};
        const QJsonObject b{{QStringLiteral("name"), QStringLiteral("Named Only")}};
        const QJsonObject c{{QStringLiteral("id"), QStringLiteral("openai/gpt-4o")}};
        const QJsonArray list{a, QJsonValue(), b, QStringLiteral("plain"), c};

        QCOMPARE(::pinSelectedModelToTop(list, QStringLiteral("  OpenAI/GPT-4o ")),
                 (QJsonArray{c, a, QJsonValue(), b, QStringLiteral("plain")}));
        QCOMPARE(::pinSelectedModelToTop(list, QStringLiteral("named only")),
                 (QJsonArray{b, a, QJsonValue(), QStringLiteral("plain"), c}));
        QCOMPARE(::pinSelectedModelToTop(list, QStringLiteral("PLAIN")),
                 (QJsonArray{QStringLiteral("plain"), a, QJsonValue(), b, c}));
        // An unknown, absent or blank selection returns the list as it was; the null entry does
        // not count as a match for them.
        QCOMPARE(::pinSelectedModelToTop(list, QStringLiteral("missing")), list);
        QCOMPARE(::pinSelectedModelToTop(list, std::nullopt), list);
        QCOMPARE(::pinSelectedModelToTop(list, QStringLiteral("  ")), list);
    }

    void filterEnabledModels()
    {
        const QStringList selected = TsAppState::defaultSelectedModels();
        // The result follows slot order, not the order of the enabled names: slot 0 comes before
        // slot 15 although Cohere is named first.
        QCOMPARE(::filterEnabledModels(selected, {QStringLiteral("Cohere"), QStringLiteral("Claude")}),
                 (QStringList{selected.at(0), selected.at(15)}));
        // Tile names are compared with case, so this does not enable ChatGpt.
        QCOMPARE(::filterEnabledModels(selected, {QStringLiteral("chatgpt")}), QStringList());
        // Only two models are passed, so slot 15 has no entry and is skipped.
        QCOMPARE(::filterEnabledModels(selected.mid(0, 2), {QStringLiteral("Cohere"), QStringLiteral("Gemini")}),
                 QStringList{selected.at(1)});
    }

    void loadHonestZdrModelIds_data()
    {
        QTest::addColumn<QString>("reply"); // JSON result data, or "throw"
        QTest::addColumn<QStringList>("expected");
        // Items are converted to text, so the number 7 is kept as a string, while the empty and
        // null items are dropped: five items give three ids.
        QTest::newRow("list") << R"({"modelIds":["a/b", "", 7, null, "c/d"]})"
                              << QStringList{"a/b", "7", "c/d"};
        // This reply and the next have the wrong shape. They give an empty list without a log
        // line, unlike the two failures after them.
        QTest::newRow("no list") << R"({"modelIds":"a/b"})" << QStringList{};
        QTest::newRow("not a map") << R"(["a/b"])" << QStringList{};
        QTest::newRow("call fails") << "throw" << QStringList{};
        QTest::newRow("no transport") << "" << QStringList{};
    }
    void loadHonestZdrModelIds()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, expected);
        LogCapture engineLog(lcEngine());
        QString failure; // the line logged, none when the list arrives
        if (reply == QLatin1String("throw")) {
            // The co_return is never reached but makes the lambda a coroutine. Without it the
            // exception would leave the call itself, before there is a task to await.
            setZdrModelsFetcher([]() -> QCoro::Task<QJsonValue> {
                throw std::runtime_error("unavailable");
                co_return QJsonValue();
            });
            failure = QStringLiteral("ORVANE zdr: getZdrModels failed, showing all red: unavailable");
        } else if (!reply.isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8());
            const QJsonValue data = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
            // Captured by value because data goes out of scope with this block, before the fetcher
            // is called.
            setZdrModelsFetcher([data]() -> QCoro::Task<QJsonValue> { co_return data; });
        } else {
            failure = QStringLiteral("ORVANE zdr: getZdrModels failed, showing all red: no callable transport");
        }
        TsAppState &state = TsAppState::instance();
        // The old id shows that the list is replaced in each case: a failed load leaves it empty
        // rather than stale, and still sends one change signal.
        state.zdrModelIds = {QStringLiteral("old/model")};
        QSignalSpy changed(&state, &TsAppState::changed);

        QCOMPARE(awaitTask(::loadHonestZdrModelIds()), static_cast<int>(expected.size()));
        QCOMPARE(state.zdrModelIds, expected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(engineLog.lines(), failure.isEmpty() ? QStringList() : QStringList{failure});
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it.
QTEST_GUILESS_MAIN(TestModelCatalogue)
#include "tst_model_catalogue.moc"
