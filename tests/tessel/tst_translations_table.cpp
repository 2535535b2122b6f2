/*
 * Checks the table of English and Arabic texts against lists written out by hand here, so adding,
 * dropping or emptying an entry has to be done in both places. The first tests turn the key lists
 * into sets and compare them with a walk over the table. The later ones look up single keys and
 * compare exact texts, line breaks and direction marks, and the last scans the texts for invisible
 * characters. The tests only read the table and share nothing else, so they can run in any order.
 */
#include "tessel/translations_table.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Every key the screens and components may ask for, in table order.
const QStringView kAllKeys[] = {
    u"13qypld3", u"jqlg651f", u"g5fuabww", u"hznt0l3c", u"tjwzo5op", u"bn8ijwle", u"t3po47i9", u"2kcp8gac",
    u"mq7lkbjl", u"n7ee9wsr", u"ck3sla98",
    u"0s936g53", u"5ndkqnc7", u"vcbl8vrr", u"9qc8qob2", u"mvqzd5ks",
    u"tv990n40", u"nx4z8yzz", u"45mlsmb1", u"ib8lpx2h", u"yfxmfaei", u"76v4xepl", u"o7i4na6z", u"d7sffgeg",
    u"04m7p3oj", u"b19ija15", u"a6q415oq", u"u29q29pw", u"p9ngoe7y", u"h6568eq0", u"12uvcf1o", u"2426hbhy",
    u"bpoh3uyj", u"r706bls2", u"mch759mb", u"6inlwe6w", u"dilpen7h", u"4cv6uo23", u"ob73961s", u"dc7hf3p3",
    u"csbyjvce", u"qplkzag1", u"g6rxdbo5", u"t0dp5thb", u"ykpoiquo", u"f8fovkq1", u"2je16an6", u"q1wrz1vc",
    u"o9i5tgrh", u"jbf952u2", u"4jcgrq4d", u"zy323wd9", u"a26lqvpg", u"0wtufgl0", u"jxmlah6g", u"w1htnisz",
    u"l302ajgf", u"0kwwr4fn", u"iyuqn484", u"vup4ngwy", u"5kc9zu9y", u"j6o5icqg", u"c9i8jc58", u"32zbsv7w",
    u"4w5ec7r2", u"1dzg96ex", u"svstggr5", u"ke9nm7xm", u"mqlhd7vp", u"53y37svk",
    u"7nwhf1kk", u"vr0mjf7h", u"be8km6ji", u"kdrs6kdz", u"k0x9c5a4", u"m0psvg9h", u"gps7ewtp", u"cjimg5hp",
    u"1j9ox8wq", u"e56bqkdf", u"yjczd8sq", u"ef9kuqiy", u"36stj3dr",
    u"70qi3q8a", u"cj8unv7p", u"p18i31ns", u"w8wuoe0z", u"0zygedmb", u"3dvpvmr7", u"fvnjupgi", u"h7m7sex2",
    u"bd2vil7w", u"l20mju52", u"444warpe",
    u"jvdijirr", u"osshmnh5", u"48e71veu", u"c6a55ul3", u"49hhlgho", u"9a4cnnfb",
    u"khne0l5n", u"lb6hzyaw", u"jhva49k5", u"yfxg613i", u"s9oo4wyq", u"yww66vfu", u"85ebg96s", u"78ovdp54",
    u"x1w5rqlp", u"wb9ghutb", u"9f0nb3bq",
    u"l93xkz3n", u"o98srvyf", u"m81izrc9", u"ilngdu34", u"0hvmr43i", u"cx8bpco8", u"k0e5sd5d", u"tbnrq7iy",
    u"n4p4h494", u"5l8403i1", u"khqyfz85", u"be7ar0yh", u"i966arpt", u"397u2w6p", u"0udzp8bw", u"uiw4gz0h",
    u"f8q1odo2", u"iuqv9rya", u"4w4h6l7x", u"yhh769oj", u"74orivup", u"zgpfoswr", u"c8458qwp", u"783vi9x4",
    u"qjesiva6", u"qoa94wcd", u"ion5vm8z", u"pdtz9niw", u"c1ycjcb5", u"0bhzbqni", u"vt3lsj4t", u"rpxwmj03",
    u"7ncvvpeu", u"zd2e5cqe", u"zf8j69em", u"ryl4chkb", u"houp0jab", u"c1okzwbt",
    u"ngc2icvn", u"7qomo2mk",
    u"9sx1unbb", u"n37dooij", u"v73yvmju", u"mwajnc3i", u"nl078g7t", u"7bsf6yld",
    u"78xqcstg", u"vebum96i",
    u"vjsjrmle", u"hdhjnfir", u"efpnt5x8", u"a8eudo4w",
    u"vkkibn1q", u"d3lkjq0x",
    u"yic0ldnu", u"ytu4xkvj",
    u"5ukelgfv", u"44userl2", u"mg44bviz", u"3cvm0lfh", u"ot6kd5jm", u"blt2lf2u", u"hc7dix7h",
    u"zn58urpi",
    u"g1izgftx", u"84mj38o4", u"ybwvln4g", u"7zfyrlm1",
    u"e40l9mf7", u"xjzooeyy", u"geg9j06u", u"29gm2bwf", u"7ng7pl2y", u"pfnhmplj", u"p41velh4", u"mjxt72bu",
    u"i7rq16ay", u"qhik1hay",
    u"q13lkwnu", u"icjnjsox",
    u"0h2cn48s", u"gik8hdf5", u"0ae664te", u"4tre625d", u"p1wc2rk8",
    u"qq4pyyef",
    u"i7jzxg1k",
    u"97jz1en2", u"malfiljh", u"4bv07ddn", u"d7fbf9t4", u"b0t7m0cj", u"cvutnvnk", u"12wqt4e4", u"vvwrvcwn",
    u"wicvm0ff",
    u"w3kd9x2m", u"r5hq8v1z",
    u"3quyoe0j", u"66jhchvg", u"nhhi0gy3", u"j630amj5", u"ve9nn13p", u"9qbfp1ql", u"ewvybnba", u"wuef25yl",
    u"ofq9j68x", u"ukn7x78g", u"v1mmvr4l", u"pca0jhy5", u"m4v8s2wo", u"v0jypoah", u"mh2jl98g", u"kj0irdsq",
    u"8l8xs5zu", u"6t86em9q", u"qu2df8e5", u"v97c7x01", u"sqzoyiic", u"5exe22wi", u"ulqvf21k", u"e1arzcpk",
    u"rpkw0ygv", u"zr3c4356", u"bixe9xm9",
};

// Keys with no text in either language.
const QStringView kEmptyKeys[] = {
    u"0ae664te", u"4tre625d", u"malfiljh", u"d7fbf9t4", u"b0t7m0cj", u"cvutnvnk",
    u"3quyoe0j", u"66jhchvg", u"nhhi0gy3", u"j630amj5", u"ve9nn13p", u"9qbfp1ql", u"ewvybnba",
    u"wuef25yl", u"ofq9j68x", u"ukn7x78g", u"v1mmvr4l", u"pca0jhy5", u"m4v8s2wo", u"v0jypoah",
    u"mh2jl98g", u"kj0irdsq", u"8l8xs5zu", u"6t86em9q", u"qu2df8e5", u"v97c7x01", u"sqzoyiic",
    u"5exe22wi", u"ulqvf21k", u"e1arzcpk", u"rpkw0ygv", u"zr3c4356", u"bixe9xm9",
};

// Keys with an English text but no Arabic one (variant and size names among them).
const QStringView kEnglishOnlyKeys[] = {
    u"qplkzag1", u"g6rxdbo5", u"ngc2icvn", u"p1wc2rk8",
    u"4bv07ddn", u"12wqt4e4", u"vvwrvcwn", u"wicvm0ff",
};

// Takes the array by reference, so it keeps its length and one function serves lists of different
// sizes. Duplicates fall together in the set, which is how the size checks below detect a key
// listed twice.
QSet<QString> toSet(auto const &keys)
{
    QSet<QString> set;
    for (QStringView key : keys)
        set.insert(key.toString());
    return set;
}

} // namespace

// QtTest runs each private slot as a test of its own, except exactTexts_data(), which supplies the
// rows for exactTexts().
class TestTranslationsTable : public QObject
{
    Q_OBJECT
private slots:
    void holdsExactlyTheKnownKeys()
    {
        const auto &table = kTranslationsMap();
        const QSet<QString> expected = toSet(kAllKeys);
        QCOMPARE(expected.size(), int(std::size(kAllKeys))); // no key listed twice
        // This count and the loop below prove equality together: 236 different keys, each found
        // among the 236 listed, leave no listed key out. The loop alone would pass for a table
        // with keys missing. A new entry needs its key in kAllKeys and a 237 here.
        QCOMPARE(table.size(), 236);

        // \A and \z tie the match to the whole key; with $ a key ending in a line break would
        // still pass.
        const QRegularExpression shape(QStringLiteral("\\A[a-z0-9]{8}\\z"));
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // The loop has no row name, so the message carries the key that failed.
            QVERIFY2(shape.match(it.key()).hasMatch(), qPrintable(it.key()));
            QVERIFY2(expected.contains(it.key()), qPrintable(it.key()));
        }
    }

    // Works in both directions: an empty text must be listed and a listed text must be empty, so
    // filling in a missing translation fails here until its key leaves the list. Of the 236
    // entries, 33 have no text, 8 have English only, and the other 195 must have both.
    void onlyTheKnownKeysLackTexts()
    {
        const QSet<QString> empty = toSet(kEmptyKeys);
        const QSet<QString> englishOnly = toSet(kEnglishOnlyKeys);
        QCOMPARE(empty.size(), 33);
        QCOMPARE(englishOnly.size(), 8);

        const auto &table = kTranslationsMap();
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // Kept in a variable so that the bytes behind constData() live through both checks.
            const QByteArray key = it.key().toUtf8();
            QVERIFY2(it->en.isEmpty() == empty.contains(it.key()), key.constData());
            // For p1wc2rk8 the first set says no and the second yes, so its English must be there
            // and its Arabic must not. For 0ae664te the first set alone requires both to be empty.
            QVERIFY2(it->ar.isEmpty() == (empty.contains(it.key()) || englishOnly.contains(it.key())),
                     key.constData());
        }
    }

    void exactTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("ar");
        const auto row = [](QStringView key, QStringView en, QStringView ar) {
            // The views become QString because each value must have the type of its column, in
            // column order. The key names the row, so a failure report points to the entry.
            QTest::newRow(key.toUtf8().constData()) << key.toString() << en.toString() << ar.toString();
        };
        // Main buttons and language names.
        row(u"13qypld3", u"Projects", u"المشاريع");
        row(u"bn8ijwle", u"English", u"English");
        row(u"t3po47i9", u"Arabic", u"عربي");
        row(u"2kcp8gac", u"New Session", u"جلسة جديدة");
        row(u"e56bqkdf", u"Create Account", u"إنشاء حساب");
        row(u"3dvpvmr7", u"Login", u"تسجيل الدخول");
        row(u"49hhlgho", u"Send Reset Link", u"إرسال رابط إعادة التعيين");
        row(u"j6o5icqg", u"Log Out", u"تسجيل الخروج");
        row(u"ybwvln4g", u"Cancel", u"إلغاء");
        row(u"wb9ghutb", u"checkout", u"الدفع");
        row(u"783vi9x4", u"Complete Checkout", u"إتمام الدفع");
        row(u"a8eudo4w", u"Open Chat", u"فتح المحادثة");
        row(u"efpnt5x8", u"Export To PDF", u"تصدير إلى PDF");
        row(u"vebum96i", u"Copy Text", u"نسخ النص");
        row(u"32zbsv7w", u"Check for updates", u"التحقق من التحديثات");
        row(u"ke9nm7xm", u"Delete Account", u"حذف الحساب");
        // Three keys that all read "Save".
        row(u"q1wrz1vc", u"Save", u"حفظ");
        row(u"7zfyrlm1", u"Save", u"حفظ");
        row(u"i7jzxg1k", u"Save", u"حفظ");
        // Texts that a link or value follows on the same line keep their trailing blank.
        row(u"yjczd8sq", u"Already have an account? ", u"لديك حساب بالفعل؟ ");
        // Nothing trims the texts before the comparison, so the blank after the question mark
        // counts in both languages.
        row(u"fvnjupgi", u"Don't have an account? ", u"ليس لديك حساب؟ ");
        row(u"bd2vil7w", u"Forgot Password? ", u"نسيت كلمة المرور؟ ");
        // No Arabic text: a translated word would not be a variant or size name.
        row(u"g6rxdbo5", u"Add", u"");
        row(u"p1wc2rk8", u"filled", u"");
        row(u"vvwrvcwn", u"primary", u"");
        row(u"wicvm0ff", u"large", u"");
        row(u"ngc2icvn", u"50%", u"");
        // Brand and plan names stay in English; typographic characters survive.
        row(u"mq7lkbjl", u"Veilguard", u"Veilguard");
        row(u"6inlwe6w", u"/", u"/");
        // The range is written with an en dash (U+2013); a hyphen would not match.
        row(u"geg9j06u", u"Team 2–5", u"Team 2–5");
        row(u"mjxt72bu", u"Enterprise Plus", u"Enterprise Plus");
        // An entry that is present but empty differs from a missing one: exactTexts() checks that
        // the key is found before it compares.
        row(u"0ae664te", u"", u"");
        row(u"bixe9xm9", u"", u"");
    }

    void exactTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, en);
        QFETCH(QString, ar);
        // With value() a missing key would give a default entry, and the rows with empty texts
        // could pass. The iterator is compared with cend() from a second call, which works only
        // while kTranslationsMap() returns the same container each time.
        const auto it = kTranslationsMap().constFind(key);
        // QVERIFY leaves the function on failure, so the end iterator is not dereferenced below.
        QVERIFY(it != kTranslationsMap().cend());
        QCOMPARE(it->en, en);
        QCOMPARE(it->ar, ar);
    }

    void longEnglishTextsAreWhole()
    {
        const auto &table = kTranslationsMap();
        // Adjacent literals are joined with nothing between them, so the blank that ends a piece
        // belongs to the text.
        QCOMPARE(table.value(QStringLiteral("ykpoiquo")).en,
                 QStringLiteral("Gives the AIs context about you and your projects — they read it with each "
                                "prompt and keep no memory of you between questions. Stored only on your "
                                "device; off means nothing is sent."));
        QCOMPARE(table.value(QStringLiteral("0kwwr4fn")).en,
                 QStringLiteral("Create it at OpenRouter → Settings → Management Keys. One key powers all 16 "
                                "AIs for your whole team."));
        // The compared part holds a curly apostrophe (U+2019), so a straight one would fail.
        QVERIFY(table.value(QStringLiteral("jbf952u2")).en.contains(QStringLiteral("what you’re building")));
    }

    void twoLineOfferBreaksAtTheSamePlace()
    {
        const TsTranslationEntry entry = kTranslationsMap().value(QStringLiteral("yfxg613i"));
        const QStringList en = entry.en.split(QLatin1Char('\n'));
        // The first item keeps the blank before the line break. The extra parentheses stop the
        // macro from reading the commas inside the braces as further arguments.
        QCOMPARE(en, (QStringList{QStringLiteral("- Pay-as-you-go credit access. "),
                                  QStringLiteral("- No monthly fees. Credits apply directly to your dynamic "
                                                 "token usage with full Veilguard™ security.")}));
        const QStringList ar = entry.ar.split(QLatin1Char('\n'));
        // Checked before ar[0] and ar[1] are read, which would be out of range in a shorter list.
        QCOMPARE(ar.size(), 2);
        QVERIFY(ar[0].startsWith(QStringLiteral("- ")));
        QVERIFY(ar[1].startsWith(QStringLiteral("- ")));
    }

    // The @ has no direction of its own, so right-to-left text can move it to the far side of the
    // domain. A left-to-right mark (U+200E) just before it makes it run with the Latin letters
    // that follow.
    void domainExampleReadsLeftToRightInArabic()
    {
        const TsTranslationEntry entry = kTranslationsMap().value(QStringLiteral("yhh769oj"));
        QVERIFY(entry.en.startsWith(QStringLiteral("Domain, e.g., @")));
        QVERIFY(!entry.en.contains(QChar(0x200E)));
        const qsizetype at = entry.ar.indexOf(QLatin1Char('@'));
        // indexOf() gives -1 without an @ and 0 when it comes first; either way at - 1 would be no
        // valid position.
        QVERIFY(at > 0);
        QCOMPARE(entry.ar.at(at - 1), QChar(0x200E));
        // noStrayInvisibleCharacters() skips this text, so a surplus mark has to be caught here.
        QCOMPARE(entry.ar.count(QChar(0x200E)), 1);
        // Same example domain in both languages.
        QCOMPARE(entry.ar.mid(at), entry.en.mid(entry.en.indexOf(QLatin1Char('@'))));
    }

    // The pattern also covers the no-break space (U+00A0) and the zero-width joiners (U+200C,
    // U+200D), so a text that needs one of these must be excepted by key.
    void noStrayInvisibleCharacters()
    {
        // Direction marks, zero-width characters and byte-order marks slip in through editors.
        const QRegularExpression invisible(QStringLiteral("[\\x{200B}-\\x{200F}\\x{202A}-\\x{202E}"
                                                          "\\x{2066}-\\x{2069}\\x{FEFF}\\x{00A0}]"));
        const auto &table = kTranslationsMap();
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            QVERIFY2(!invisible.match(it->en).hasMatch(), qPrintable(it.key()));
            // The mark this text needs lies inside the range U+200B to U+200F. Only the Arabic is
            // excepted; the English was checked just above.
            if (it.key() != QLatin1String("yhh769oj"))
                QVERIFY2(!invisible.match(it->ar).hasMatch(), qPrintable(it.key()));
        }
    }
};

// The tests handle strings only, so no GUI application is created and no display is needed.
QTEST_GUILESS_MAIN(TestTranslationsTable)
#include "tst_translations_table.moc"
