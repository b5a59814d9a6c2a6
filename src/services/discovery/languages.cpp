/*
 * Turns language codes into display names, and converts between typed language lists and
 * Accept-Language values. Both name functions go through display_name, which finds the row for the
 * primary subtag in a fixed table and adds the rest of the code in brackets. parse_language_list
 * checks only the form of a code, so a well-formed code without a row is kept and later displayed
 * as it was written. Nothing here changes shared state.
 */
#include "services/discovery/languages.h"

#include <algorithm>
#include <array>

#include "foundation/text.h"

namespace quorvel {
namespace {

struct LanguageRow {
    std::string_view code;
    std::string_view native;
    std::string_view english;
};

// The size must match the number of rows when one is added: too small does not compile, and too
// large leaves blank rows at the end. The search is linear, so the order of the rows does not
// matter to it.
constexpr std::array<LanguageRow, 73> kLanguages = {{
    {"af", "Afrikaans", "Afrikaans"},
    {"ar", "العربية", "Arabic"},
    {"be", "Беларуская", "Belarusian"},
    {"bg", "Български", "Bulgarian"},
    {"bn", "বাংলা", "Bengali"},
    {"bs", "Bosanski", "Bosnian"},
    {"ca", "Català", "Catalan"},
    {"cs", "Čeština", "Czech"},
    {"cy", "Cymraeg", "Welsh"},
    {"da", "Dansk", "Danish"},
    {"de", "Deutsch", "German"},
    {"el", "Ελληνικά", "Greek"},
    {"en", "English", "English"},
    {"eo", "Esperanto", "Esperanto"},
    {"es", "Español", "Spanish"},
    {"et", "Eesti", "Estonian"},
    {"eu", "Euskara", "Basque"},
    {"fa", "فارسی", "Persian"},
    {"fi", "Suomi", "Finnish"},
    {"fr", "Français", "French"},
    {"fy", "Frysk", "Frisian"},
    {"ga", "Gaeilge", "Irish"},
    {"gl", "Galego", "Galician"},
    {"gu", "ગુજરાતી", "Gujarati"},
    {"he", "עברית", "Hebrew"},
    {"hi", "हिन्दी", "Hindi"},
    {"hr", "Hrvatski", "Croatian"},
    {"hu", "Magyar", "Hungarian"},
    {"hy", "Հայերեն", "Armenian"},
    {"id", "Bahasa Indonesia", "Indonesian"},
    {"is", "Íslenska", "Icelandic"},
    {"it", "Italiano", "Italian"},
    {"ja", "日本語", "Japanese"},
    {"ka", "ქართული", "Georgian"},
    {"kk", "Қазақ", "Kazakh"},
    {"km", "ខ្មែរ", "Khmer"},
    {"kn", "ಕನ್ನಡ", "Kannada"},
    {"ko", "한국어", "Korean"},
    {"lo", "ລາວ", "Lao"},
    {"lt", "Lietuvių", "Lithuanian"},
    {"lv", "Latviešu", "Latvian"},
    {"mk", "Македонски", "Macedonian"},
    {"ml", "മലയാളം", "Malayalam"},
    {"mr", "मराठी", "Marathi"},
    {"ms", "Bahasa Melayu", "Malay"},
    {"my", "မြန်မာ", "Burmese"},
    {"nb", "Norsk bokmål", "Norwegian Bokmål"},
    {"ne", "नेपाली", "Nepali"},
    {"nl", "Nederlands", "Dutch"},
    {"nn", "Norsk nynorsk", "Norwegian Nynorsk"},
    {"no", "Norsk", "Norwegian"},
    {"pa", "ਪੰਜਾਬੀ", "Punjabi"},
    {"pl", "Polski", "Polish"},
    {"pt", "Português", "Portuguese"},
    {"ro", "Română", "Romanian"},
    {"ru", "Русский", "Russian"},
    {"si", "සිංහල", "Sinhala"},
    {"sk", "Slovenčina", "Slovak"},
    {"sl", "Slovenščina", "Slovenian"},
    {"sq", "Shqip", "Albanian"},
    {"sr", "Српски", "Serbian"},
    {"sv", "Svenska", "Swedish"},
    {"sw", "Kiswahili", "Swahili"},
    {"ta", "தமிழ்", "Tamil"},
    {"te", "తెలుగు", "Telugu"},
    {"th", "ไทย", "Thai"},
    {"tl", "Tagalog", "Tagalog"},
    {"tr", "Türkçe", "Turkish"},
    {"uk", "Українська", "Ukrainian"},
    {"ur", "اردو", "Urdu"},
    {"uz", "Oʻzbek", "Uzbek"},
    {"vi", "Tiếng Việt", "Vietnamese"},
    {"zh", "中文", "Chinese"},
}};

constexpr std::string_view kSubtagSeparators = "-_";

// The result points into the static table, so it stays valid for the whole run. It is null for an
// unknown language.
const LanguageRow* find_language(std::string_view code)
{
    // Only the part before the first separator is looked up, in lower case: "pt_BR" is found as
    // "pt".
    const std::string primary = ascii_lower(before_any(code, kSubtagSeparators));
    if (primary.empty())
        return nullptr;
    const auto found = std::ranges::find(kLanguages, primary, &LanguageRow::code);
    return found == kLanguages.end() ? nullptr : &*found;
}

/// "Deutsch" for "de-at" becomes "Deutsch (AT)".
std::string with_region(std::string_view name, std::string_view code)
{
    const std::size_t separator = code.find_first_of(kSubtagSeparators);
    if (separator == std::string_view::npos)
        return std::string(name);
    // Everything after the first separator counts as the region. Two bytes are put in capitals,
    // while "zh-hant" keeps its longer part as written and gives "中文 (hant)".
    const std::string_view region = code.substr(separator + 1);
    return concat({name, " (", region.size() == 2 ? ascii_upper(region) : std::string(region), ")"});
}

// The member pointer picks the column, so both public functions share the same fallbacks.
std::string display_name(std::string_view code, std::string_view LanguageRow::*name)
{
    // This must come before the lookup: its primary subtag "x" has no row, and the raw code would
    // be returned.
    if (ascii_lower(code) == "x-default")
        return "Default";
    const LanguageRow* row = find_language(code);
    return row ? with_region(row->*name, code) : std::string(code);
}

// Accepts up to 35 letters, digits and inner hyphens. An underscore is refused here, although the
// name lookup takes it as a separator.
bool is_language_code(std::string_view piece)
{
    const bool allowed = std::ranges::all_of(piece, [](char c) { return is_ascii_alnum(c) || c == '-'; });
    return !piece.empty() && piece.size() <= 35 && allowed && !piece.starts_with('-') &&
           !piece.ends_with('-');
}

}  // namespace

std::string language_name(std::string_view code)
{
    return display_name(code, &LanguageRow::native);
}

std::string language_english_name(std::string_view code)
{
    return display_name(code, &LanguageRow::english);
}

std::vector<std::string> parse_language_list(std::string_view text)
{
    std::vector<std::string> codes;
    while (!text.empty()) {
        // Taking the smaller value turns "not found" into the end of the text, so the last piece
        // needs no case of its own.
        const std::size_t end = std::min(text.find_first_of(" ,;"), text.size());
        const std::string_view piece = trimmed(text.substr(0, end));
        // Two separators in a row, as in "de, en", give an empty piece, which is_language_code
        // refuses.
        if (is_language_code(piece) && std::ranges::find(codes, piece) == codes.end())
            codes.emplace_back(piece);
        // Leaving here keeps text[end] below from reading past the end.
        if (end == text.size())
            break;
        // A weight such as ";q=0.8" runs to the next comma.
        const std::size_t next = text[end] == ';' ? text.find(',', end) : end;
        if (next == std::string_view::npos)
            break;
        text.remove_prefix(next + 1);
    }
    return codes;
}

// The first code carries no weight, which means 1. The others fall by a tenth: "de-AT", "de", "en"
// give "de-AT,de;q=0.9,en;q=0.8".
std::string accept_language_value(const std::vector<std::string>& codes)
{
    std::string value;
    int weight = 10;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i == 0) {
            value = codes[i];
            continue;
        }
        // The weight reaches 1 at the tenth code and stays there. One step lower would write
        // "q=0.0", which tells a server that the language is not acceptable.
        weight = std::max(weight - 1, 1);
        value += concat({",", codes[i], ";q=0.", std::to_string(weight)});
    }
    return value;
}

}  // namespace quorvel
