/*
 * Chooses one column of a key-to-texts table when the manager is made, then answers each key's
 * text from that column. The constructor reads the language codes on the header row, matches the
 * user's languages against them by language and script, maps the result to one of the table's
 * codes, and keeps that code's position in the header as the column. A lookup falls back from the
 * chosen column to the row's first text and then to the key itself, so an answer is empty only for
 * an empty key.
 */
#include "localisation/PVLocalizedStringManager.h"

#include <QLocale>

namespace {

// Key of the header row: its texts are the language codes, and a code's position there is the
// column read in every other row.
const QString headerKey = QStringLiteral("_id");

// Language and script of a language tag: "zh-Hans-CN" → ("zh", "Hans"),
// "de-CH" → ("de", ""). Underscores count as dashes.
struct LanguageAndScript
{
    QString language;
    QString script;
};

LanguageAndScript languageAndScript(const QString& tag)
{
    const QStringList parts =
        QString(tag).replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'));
    LanguageAndScript result{parts.value(0).toLower(), QString()};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Only the first four-character part that starts with a letter counts as the script, with
        // its case normalised: "zh_hant_tw" gives ("zh", "Hant").
        if (part.size() == 4 && part[0].isLetter()) {
            result.script = part.left(1).toUpper() + part.mid(1).toLower();
            break;
        }
    }
    return result;
}

} // namespace

PVLocalizedStringManager& PVLocalizedStringManager::sharedInstance()
{
    // Made on the first call, from the system locale's languages at that moment; a later change of
    // the system language is not seen.
    static PVLocalizedStringManager instance(QLocale::system().uiLanguages(), PVCSVParser::parseCSV());
    return instance;
}

std::unique_ptr<PVLocalizedStringManager> PVLocalizedStringManager::create(const QStringList& userLanguages,
                                                                           PVLocalizedTable table)
{
    return std::unique_ptr<PVLocalizedStringManager>(
        new PVLocalizedStringManager(userLanguages, std::move(table)));
}

PVLocalizedStringManager::PVLocalizedStringManager(const QStringList& userLanguages, PVLocalizedTable table)
    : localizedStrings_(std::move(table))
{
    const QStringList declared = localizedStrings_.value(headerKey);
    preferredLocalization_ = languageForLocalization(firstPreferredLocalization(userLanguages, declared));
    const qsizetype column = declared.indexOf(preferredLocalization_);
    // A code missing from the header reads column 0: a user on "ru" maps to "en", and a header
    // without "en" then gives the first column.
    index_ = column < 0 ? 0 : static_cast<int>(column);
}

QString PVLocalizedStringManager::firstPreferredLocalization(const QStringList& userLanguages,
                                                             const QStringList& declared)
{
    for (const QString& user : userLanguages) {
        const LanguageAndScript wanted = languageAndScript(user);
        for (const QString& code : declared) {
            const LanguageAndScript offered = languageAndScript(code);
            // The script must match exactly: "zh-CN" has no script, so it does not match a
            // header's "zh-Hans".
            if (!offered.language.isEmpty() && offered.language == wanted.language &&
                offered.script == wanted.script) {
                return code;
            }
        }
    }
    // Without a match the tag comes back unnormalised; languageForLocalization splits it on dashes
    // only, so "zh-CN" then maps to "en".
    return userLanguages.isEmpty() ? QStringLiteral("en") : userLanguages.first();
}

QString PVLocalizedStringManager::languageForLocalization(const QString& localization)
{
    const QStringList parts = localization.split(QLatin1Char('-'));
    const auto has = [&parts](const char* part) { return parts.contains(QLatin1String(part)); };
    // Every row whose test holds replaces the result: the last match wins.
    QString result = QStringLiteral("en");
    const struct
    {
        const char* first;
        const char* second;
        const char* language;
    } rows[] = {
        {"fr", nullptr, "fr"}, {"de", nullptr, "de"}, {"it", nullptr, "it"},     {"pt", nullptr, "pt-PT"},
        {"es", nullptr, "es"}, {"nl", nullptr, "nl"}, {"zh", "Hans", "zh-Hans"}, {"zh", "Hant", "zh-Hant"},
        {"ja", nullptr, "ja"}, {"ko", nullptr, "ko"},
    };
    // Parts are matched whole and case-sensitively: "pt-BR" becomes "pt-PT", "zh-Hant-TW" becomes
    // "zh-Hant", and a tag in no row stays "en".
    for (const auto& row : rows) {
        if (has(row.first) && (row.second == nullptr || has(row.second))) {
            result = QLatin1String(row.language);
        }
    }
    return result;
}

int PVLocalizedStringManager::localizationIndex() const
{
    return index_;
}

QString PVLocalizedStringManager::localizedStringAtKey(const QString& key) const
{
    // A null key is looked up as an empty one, so the key returned as a fallback is never null.
    const QString lookup = key.isNull() ? QString(QLatin1String("")) : key;
    const auto found = localizedStrings_.constFind(lookup);
    if (found == localizedStrings_.constEnd() || found->isEmpty()) {
        return lookup;
    }
    const QStringList& texts = *found;
    // A row with fewer texts than the chosen column reads its first text: column 3 of a two-text
    // row gives texts[0].
    const QString& chosen = index_ < texts.size() ? texts[index_] : texts.first();
    if (!chosen.isEmpty()) {
        return chosen;
    }
    return texts.first().isEmpty() ? lookup : texts.first();
}

QString PVLocalizedText(const char* key)
{
    // Every call goes through the shared manager, so the language is the one fixed on its first
    // use.
    return PVLocalizedStringManager::sharedInstance().localizedStringAtKey(QString::fromLatin1(key));
}
