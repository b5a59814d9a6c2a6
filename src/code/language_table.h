#pragma once

#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quorvel {

using WordSet = std::unordered_set<std::string_view>;

struct BlockComment {
    std::string_view opener;
    std::string_view closer;
};

/// All that the highlighter knows of one language. Every view points at static text.
struct Lang {
    std::string_view name;
    std::vector<std::string_view> aliases{};     ///< Its other names, in lower case.
    std::vector<std::string_view> extensions{};  ///< With their dot, in lower case.

    std::vector<std::string_view> line_comments{};
    std::vector<BlockComment> block_comments{};
    bool nested_comments = false;
    bool hash_needs_blank = false;  ///< "#" opens no comment in the middle of a word, as in `${#list}`.

    std::string_view quotes{};                        ///< Each character opens a string.
    std::string_view verbatim_quotes{};               ///< Those whose strings have no backslash escapes.
    std::vector<std::string_view> string_prefixes{};  ///< In lower case, as "u8" for `u8"text"`.
    bool multiline_strings = false;
    bool triple_quotes = false;          ///< `"""text"""`
    bool delimited_raw_strings = false;  ///< `R"tag(text)tag"`
    bool hash_raw_strings = false;       ///< `r#"text"#`; an apostrophe may also begin a lifetime.
    bool long_brackets = false;          ///< `[==[text]==]`, which a comment marker turns into a comment.
    bool indented_strings = false;       ///< `''text''`

    bool preprocessor = false;  ///< `#include` at the start of a line.
    bool attributes = false;    ///< `#[derive(Debug)]`
    bool annotations = false;   ///< `@Override`

    std::string_view key_separator{};  ///< Each character ends a key at the start of a line.
    bool section_headers = false;      ///< `[section]` at the start of a line.
    bool json_keys = false;            ///< A string before a colon is a key.
    bool yaml_items = false;           ///< A key may follow "- ", and a blank must follow its colon.
    bool make_recipes = false;         ///< A line that begins with a tab has no key.

    std::string_view ident_chars{};        ///< Allowed in a word besides letters, digits and "_".
    std::string_view ident_start_chars{};  ///< Allowed to begin one besides letters and "_".
    bool digit_led_words = false;          ///< `1+` and `3d-point` are words rather than numbers.
    bool capitalized_types = false;        ///< `Name` is a type, though `NAME` is not.
    bool case_insensitive = false;         ///< The words below, given in lower case, match in any case.
    WordSet keywords{};
    WordSet types{};
};

/// The built-in languages. No two share a name, an alias or an extension.
std::span<const Lang> languages();

/// The language that a tag such as "C++", "language-js" or "python {.numberLines}" names, or null.
const Lang* find_lang(std::string_view tag);

}  // namespace quorvel
