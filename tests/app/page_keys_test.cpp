/*
 * Checks that the keys which the example pages tell a reader to press are bound in the app. Names
 * are gathered as text from table rows and prose, read into a KeyPress, and only then put to
 * key_is_bound. Text and held modifiers travel together until that last step, so a failure can
 * quote the page's own words. A second test sends fixed chords, bound and unbound, through the
 * same reading, which shows that the check can say no.
 */
#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/input/key_press.h"
#include "app/input/key_stages.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "support/build_tree.h"

namespace quorvel::app {
namespace {

/// The keys that the pages call by a name of their own.
constexpr std::pair<std::string_view, SDL_Keycode> kKeyNames[] = {
    {"Esc", SDLK_ESCAPE}, {"Enter", SDLK_RETURN}, {"Space", SDLK_SPACE},    {"Tab", SDLK_TAB},
    {"Home", SDLK_HOME},  {"End", SDLK_END},      {"Page Up", SDLK_PAGEUP}, {"Page Down", SDLK_PAGEDOWN},
    {"Left", SDLK_LEFT},  {"Right", SDLK_RIGHT},  {"Up", SDLK_UP},          {"Down", SDLK_DOWN},
    {"Plus", SDLK_PLUS},  {"Minus", SDLK_MINUS},
};

std::optional<SDL_Keycode> keycode_named(std::string_view name)
{
    if (name.size() == 2 && name[0] == '\\')  // Markdown's escape of a bracket, a backquote or a backslash
        name.remove_prefix(1);
    // SDL's keycode of a letter key is its lowercase character, so "K" gives 'k'. A lone "F" ends
    // here too, as the letter.
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7f)
        return static_cast<SDL_Keycode>(ascii_lower(name)[0]);
    for (const auto& [key_name, key] : kKeyNames)
        if (name == key_name)
            return key;
    if (name.size() >= 2 && name[0] == 'F' && all_digits(name.substr(1))) {
        const int number = std::stoi(std::string(name.substr(1)));
        // SDL numbers F1 to F12 in a row, so "F9" gives SDLK_F1 + 8; F13 and up lie elsewhere and
        // are refused with F0.
        if (number >= 1 && number <= 12)
            return static_cast<SDL_Keycode>(SDLK_F1 + number - 1);
    }
    return std::nullopt;
}

/// Reads "Ctrl+Shift+[" and its kind; `held` gives the modifiers of a bare letter, as in "Alt+F, E, V".
std::optional<KeyPress> chord_named(std::string_view text, Modifiers held = {})
{
    Modifiers modifiers;
    for (;;) {
        const auto take = [&text](std::string_view prefix) {
            // Something must remain after the prefix: a bare "Ctrl+" stays whole and then names no
            // key.
            const bool found = text.starts_with(prefix) && text.size() > prefix.size();
            if (found)
                text.remove_prefix(prefix.size());
            return found;
        };
        if (take("Ctrl+"))
            modifiers.ctrl = true;
        else if (take("Alt+"))
            modifiers.alt = true;
        else if (take("Shift+"))
            modifiers.shift = true;
        else
            break;
    }
    // Only a single capital without modifiers of its own inherits `held`; "Home", "F9" and "["
    // stay bare.
    if (modifiers == Modifiers{} && text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z')
        modifiers = held;
    const std::optional<SDL_Keycode> key = keycode_named(text);
    if (!key)
        return std::nullopt;
    return KeyPress{.key = *key, .held = modifiers};
}

struct NamedChord {
    std::string page;
    std::string text;
    Modifiers held;  ///< For a bare letter in a list of them.
};

// Splits at a comma with a space, so the comma key survives in "Ctrl+,, Ctrl+.". An empty list
// still gives one item, the empty string, which names no key.
std::vector<std::string> items_of(std::string_view list)
{
    std::vector<std::string> items;
    for (auto halves = split_once(list, ", "); halves; halves = split_once(list, ", ")) {
        items.emplace_back(halves->before);
        list = halves->after;
    }
    items.emplace_back(list);
    return items;
}

/// Each key of the first column of a table of keys, with its Shift form where the row says "with Shift".
void add_keys_of_row(const std::string& page, std::string_view row, std::vector<NamedChord>& chords)
{
    // The row begins with a bar, so cells[0] is the nothing before it, cells[1] the keys and
    // cells[2] what they do.
    const std::vector<std::string_view> cells = split(row, '|');
    if (cells.size() < 3)
        return;
    const std::string_view keys = trimmed(cells[1]);
    if (keys.starts_with("---"))
        return;
    const bool with_shift = cells[2].find("with Shift") != std::string_view::npos;
    Modifiers held;
    for (const std::string& item : items_of(keys)) {
        std::vector<std::string> chords_of_item = {item};
        if (item == "Arrows")
            chords_of_item = {"Left", "Right", "Up", "Down"};
        else if (const auto range = split_once(item, " to "))
            chords_of_item = {std::string(range->before), std::string(range->after)};
        for (const std::string& chord : chords_of_item) {
            chords.push_back({page, chord, held});
            if (with_shift)
                chords.push_back({page, "Shift+" + chord, held});
            // Carries modifiers along the row: in "Alt+F, E, V" E is read with Alt and hands it on
            // to V. A bare "Home" would clear them, while an unreadable item leaves them as they
            // were.
            if (const auto press = chord_named(chord, held))
                held = press->held;
        }
    }
}

/// Every key that a page offers: the key column of its tables, and in its text whatever reads like
/// Ctrl+K, Alt+Left or F9.
std::vector<NamedChord> keys_named_on_pages()
{
    // The first alternative that matches wins, so "Page Up" must precede the single capitalised
    // word, or "Ctrl+Page Up" would end at "Page". Punctuation is left out of the last
    // alternative, so prose does not yield chords such as "Ctrl+,".
    const std::regex in_text(
        R"(\b(?:(?:Ctrl|Alt|Shift)\+)+(?:Page Up|Page Down|[A-Z][a-z]+|F\d{1,2}|\\?[^\s,.;:)*])|\bF\d{1,2}\b)");
    std::vector<NamedChord> chords;
    for (const auto& file : std::filesystem::directory_iterator(test::staged_data_dir() / "examples")) {
        if (file.path().extension() != ".md")
            continue;
        const std::string page = file.path().filename().string();
        const std::string text = read_file(file.path().string()).bytes;
        bool in_key_table = false;
        for (const std::string_view view_line : split(text, '\n')) {
            // The regex iterators need a std::string, and their matches point into it, so it must
            // outlive the loop below.
            const std::string line(view_line);
            // A table of keys is headed "Key"; other tables name keys only in their text.
            if (!line.starts_with('|'))
                in_key_table = false;
            else if (line.starts_with("| Key |"))
                in_key_table = true;
            if (in_key_table) {
                if (!line.starts_with("| Key |"))
                    add_keys_of_row(page, line, chords);
                continue;
            }
            for (auto match = std::sregex_iterator(line.begin(), line.end(), in_text);
                 match != std::sregex_iterator(); ++match)
                chords.push_back({page, match->str(), {}});
        }
    }
    return chords;
}

TEST(PageKeys, EveryKeyThatTheShippedPagesOfferIsBound)
{
    const std::vector<NamedChord> chords = keys_named_on_pages();
    const auto on_page = [&](std::string_view page) {
        return std::ranges::count(chords, page, &NamedChord::page);
    };
    // Without these floors, a gathering that found nothing would pass the loop below.
    EXPECT_GT(on_page("help.md"), 100);
    EXPECT_GT(on_page("welcome.md"), 0);
    EXPECT_GT(on_page("tour.md"), 0);
    for (const NamedChord& chord : chords) {
        const std::optional<KeyPress> press = chord_named(chord.text, chord.held);
        ASSERT_TRUE(press) << chord.page << " names a key that has no name here: " << chord.text;
        EXPECT_TRUE(key_is_bound(*press))
            << chord.page << " offers " << chord.text << ", which nothing binds";
    }
}

TEST(PageKeys, TheCheckTellsAKeyThatNothingBinds)
{
    // These must stay unbound: whoever binds one has to put another free chord here.
    for (std::string_view text : {"Ctrl+J", "Alt+Q", "Ctrl+Shift+Y", "F4"}) {
        const std::optional<KeyPress> press = chord_named(text);
        EXPECT_TRUE(press && !key_is_bound(*press)) << text;
    }
    for (std::string_view text : {"Ctrl+Page Up", "Alt+Shift+Down", "Ctrl+Alt+\\]", "Ctrl+U", "Space"})
        EXPECT_TRUE(chord_named(text) && key_is_bound(*chord_named(text))) << text;
}

}  // namespace
}  // namespace quorvel::app
