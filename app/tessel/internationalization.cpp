/*
 * Turns a stored or system language into one of the two supported ones and serves the texts for
 * it. A stored choice passes through createLocale() and resolve(), and getText() then picks the
 * column of the translations table by the resolved code. Reading or writing the choice needs
 * initialize() to have run first. applyLanguageToApplication() brings the toolkit's own texts and
 * reading direction into line with the resolved language.
 */
#include "internationalization.h"

#include "app_preferences.h"
#include "log_categories.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "tessel/translations_table.h"
#include "tessel/ts_appearance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const QString kEnglish = QStringLiteral("en");
const QString kArabic = QStringLiteral("ar");

bool g_localeInitialized = false;

// Null until initialize() has run, and while the platform has no preferences: storeLocale() then
// returns false and getStoredLocale() finds nothing.
PreferencesStore *localePreferences()
{
    return g_localeInitialized && PlatformServices::hasPreferences() ? &PlatformServices::preferences()
                                                                      : nullptr;
}

} // namespace

QString TsLocale::toString() const
{
    QString text = languageCode;
    if (!scriptCode.isEmpty())
        text += QLatin1Char('_') + scriptCode;
    if (!countryCode.isEmpty())
        text += QLatin1Char('_') + countryCode;
    return text;
}

TsLocale createLocale(const QString &language)
{
    const qsizetype first = language.indexOf(QLatin1Char('_'));
    if (first < 0)
        return TsLocale{language, {}, {}};
    const qsizetype last = language.lastIndexOf(QLatin1Char('_'));
    // For "en_US" both indexes are 2, giving language "en" and "US" in scriptCode; toString()
    // joins them to "en_US" again.
    return TsLocale{language.left(first), language.mid(last + 1), {}};
}

void TsLocalizations::initialize()
{
    g_localeInitialized = true;
}

bool TsLocalizations::storeLocale(const QString &language)
{
    PreferencesStore *prefs = localePreferences();
    return prefs && AppPreferences::locale.write(*prefs, language);
}

std::optional<TsLocale> TsLocalizations::getStoredLocale()
{
    const PreferencesStore *prefs = localePreferences();
    const std::optional<QString> stored = prefs ? AppPreferences::locale.read(*prefs) : std::nullopt;
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return createLocale(*stored);
}

QStringList TsLocalizations::languages()
{
    return {kEnglish, kArabic};
}

bool TsLocalizations::_isSupportedLocale(const TsLocale &locale)
{
    QString text = locale.toString();
    if (text.endsWith(QLatin1Char('_')))
        text.chop(1);
    return languages().contains(text);
}

TsLocale TsLocalizations::resolve(const std::optional<TsLocale> &chosen)
{
    QStringList preferred;
    if (chosen) {
        // A chosen language replaces the system's list entirely, so an unsupported choice ends in
        // English and not in a system language.
        preferred = {chosen->languageCode};
    } else {
        // Only the language part counts, and the system's order is kept: "fr-FR", "ar-EG" become
        // "fr", "ar", of which "ar" is the first supported.
        for (const QString &name : QLocale::system().uiLanguages())
            preferred.append(name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0));
    }
    const QStringList supported = languages();
    for (const QString &language : preferred) {
        // The result carries neither script nor country, so its text form is exactly "en" or "ar",
        // which getText() compares against.
        if (supported.contains(language.toLower()))
            return TsLocale{language.toLower(), {}, {}};
    }
    return TsLocale{supported.first(), {}, {}};
}

TsLocalizations TsLocalizations::of(const QWidget *context)
{
    Q_UNUSED(context); // one appearance serves every window of the process
    if (const TsAppearance *appearance = TsAppearance::instance())
        return TsLocalizations(appearance->resolvedLocale());
    // Before there is an appearance, the stored choice decides, or the system's languages when
    // none is stored.
    return TsLocalizations(resolve(getStoredLocale()));
}

QString TsLocalizations::getText(const QString &key) const
{
    const auto &table = kTranslationsMap();
    const auto entry = table.constFind(key);
    if (entry == table.constEnd())
        return QString();
    // This is the whole text form: a locale built by hand as "en_US" matches neither language and
    // gets the empty text.
    const QString language = languageCode();
    if (language == kEnglish)
        return entry->en;
    // A text the table leaves empty in Arabic shows in English rather than as nothing.
    if (language == kArabic)
        return entry->ar.isEmpty() ? entry->en : entry->ar;
    return QString();
}

void setAppLanguage(const QWidget *context, const QString &language)
{
    Q_UNUSED(context);
    TsAppearance *appearance = TsAppearance::instance();
    Q_ASSERT_X(appearance, "setAppLanguage", "called without an appearance");
    appearance->setLocale(language);
}

void applyLanguageToApplication(const TsLocale &resolved)
{
    // Set only while the Arabic texts are installed, so repeated calls for the same language
    // neither install them twice nor remove them twice.
    static QTranslator *arabicQtTexts = nullptr;
    const bool arabic = resolved.languageCode == kArabic;
    QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    if (arabic && !arabicQtTexts) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (translator->load(QStringLiteral("qtbase_ar"), folder)) {
            QCoreApplication::installTranslator(translator);
            arabicQtTexts = translator;
        } else {
            qCInfo(lcUi).noquote() << QStringLiteral("applyLanguageToApplication failed: no qtbase_ar in ") + folder;
            // The pointer stays null after a failed load, so the next call for Arabic tries again;
            // the right-to-left direction applies regardless.
            delete translator;
        }
    } else if (!arabic && arabicQtTexts) {
        QCoreApplication::removeTranslator(arabicQtTexts);
        delete arabicQtTexts;
        arabicQtTexts = nullptr;
    }
}
