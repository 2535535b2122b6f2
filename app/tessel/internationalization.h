#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// A locale as language, optional script and optional country code.
struct TsLocale
{
    QString languageCode;
    QString scriptCode;
    QString countryCode;

    // The standard text form: the language, then "_" and the script, then "_" and the
    // country, each only when present ("en", "ar", "en_US").
    QString toString() const;
    bool operator==(const TsLocale &) const = default;
};

// "a_b" gives language "a" with script "b"; with more underscores the script is the
// part after the last one. Any other text is a language code alone.
TsLocale createLocale(const QString &language);

// The texts of one resolved language ("en" or "ar").
class TsLocalizations
{
public:
    explicit TsLocalizations(TsLocale locale) : locale(std::move(locale)) {}

    TsLocale locale;

    // Keeps the preferences store as the handle for the stored language.
    static void initialize();
    // Writes the language under "__locale_key__"; returns whether it reached the store.
    static bool storeLocale(const QString &language);
    // The stored language; absent or empty means none (follow the system).
    static std::optional<TsLocale> getStoredLocale();
    // The supported languages in order: "en", "ar".
    static QStringList languages();
    // Supported when the text form, less one trailing "_", is exactly "en" or "ar".
    static bool _isSupportedLocale(const TsLocale &locale);
    // The supported locale that applies for a chosen one (none: the system's preferred
    // languages), matched by language and falling back to English.
    static TsLocale resolve(const std::optional<TsLocale> &chosen);

    // The localisation in force at the given place (the appearance's resolved language).
    static TsLocalizations of(const QWidget *context);

    QString languageCode() const { return locale.toString(); }
    // The text of an eight-character key in this language; the English text where the
    // Arabic one is empty; the empty text when the key is missing.
    QString getText(const QString &key) const;
};

// Switches the application's appearance to the language (shown at once, stored unawaited).
void setAppLanguage(const QWidget *context, const QString &language);

// Sets the application's reading direction and the toolkit's own translations for the
// resolved language: right to left with Qt's Arabic texts for "ar", else left to right.
void applyLanguageToApplication(const TsLocale &resolved);
