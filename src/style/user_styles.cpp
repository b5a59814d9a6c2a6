/*
 * Lists, saves, creates and deletes a user's style sheets. Listing gathers entries by name from
 * the style directories, loads each style for its preview colours and fonts, then sorts them.
 * Creating fills a template and hands it to saving, which reads the text into a throwaway style
 * and writes the file only if that gave no warning. The name becomes the file name, so saving,
 * creating and deleting check it before building a path.
 */
#include "style/user_styles.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "foundation/atomic_file.h"
#include "foundation/failure.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "style/style_sheet_lookup.h"
#include "style/style_sheet_reader.h"

namespace quorvel {
namespace {

constexpr std::size_t kMaxNameBytes = 80;

// A format string: the first pair of braces takes the display name, the second the base, so a
// literal brace must be doubled. The filled text must itself pass the checks of save_user_style.
constexpr std::string_view kNewSheet = R"qss(;; Personal Quorvel style sheet — edit freely.
(name "{}")
(description "Custom reading style")
(inherit "{}")

;; Examples:
;; (fonts (body "Atkinson Hyperlegible" "sans-serif"))
;; (role message (space-before 0.35em) (space-after 0.9em))
)qss";

std::string user_style_path(std::string_view name)
{
    return user_path(DirKind::UserData, concat({kStyleFolder, "/", name, kStyleExtension}));
}

/// The name that a sheet gives itself. Unlike the loaded style's, it is never an ancestor's.
std::string own_display_name(const std::string& path, std::string_view fallback)
{
    std::string name(fallback);
    // A later name form replaces an earlier one.
    for (const SExpr& form : sheet_forms(read_file(path).bytes))
        if (form.head() == "name" && !form.arguments().empty())
            name = form.arguments().front().text;
    return name;
}

std::map<std::string, StyleEntry> find_sheets()
{
    std::map<std::string, StyleEntry> sheets;
    sheets[default_style().name] = {default_style().name, default_style().display_name};
    const std::string user_dir = user_style_dir();
    for (const std::string& dir : style_dirs()) {
        for (const DirectoryEntry& file : list_directory(dir)) {
            const std::string name(strip_suffix(file.name, kStyleExtension).value_or(""));
            // A later directory replaces an entry of the same name, even the built-in one, so the
            // order of style_dirs decides which sheet is listed.
            if (!name.empty() && file_exists(file.path))
                sheets[name] = {name, own_display_name(file.path, name), file.path, dir == user_dir};
        }
    }
    return sheets;
}

void add_swatches(StyleEntry& entry)
{
    DocStyle style;
    load_style(entry.name, style);
    entry.background = style.background;
    entry.color = style.color;
    // A style without a link colour shows links in its text colour.
    entry.link_color = style.of(InlineKind::Link).color.value_or(style.color);
    if (!style.fonts.body.empty())
        entry.body_font = style.fonts.body.front();
    if (!style.fonts.heading.empty())
        entry.heading_font = style.fonts.heading.front();
}

/// Removes the rest of a string whose opening quote has been read; false when it never closes.
bool skip_string(std::string_view& text)
{
    // A backslash skips the byte after it: in a\"b" the quote at 2 is passed over and the one at 4
    // closes the string.
    for (std::size_t at = 0; at < text.size(); at += text[at] == '\\' ? 2 : 1) {
        if (text[at] == '"') {
            text.remove_prefix(at + 1);
            return true;
        }
    }
    return false;
}

/// Whether every list and string is closed, which the lenient reader would not tell.
bool is_balanced(std::string_view text)
{
    int depth = 0;
    // Stopping below zero rejects )( whose depth would otherwise end at zero.
    while (!text.empty() && depth >= 0) {
        const char c = text.front();
        text.remove_prefix(1);
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ';')
            take_until(text, '\n');
        else if (c == '"' && !skip_string(text))
            return false;
    }
    return depth == 0;
}

}  // namespace

std::vector<StyleEntry> list_styles()
{
    std::vector<StyleEntry> entries;
    for (auto& [name, entry] : find_sheets()) {
        add_swatches(entry);
        entries.push_back(std::move(entry));
    }
    std::ranges::stable_sort(entries, {}, [](const StyleEntry& entry) {
        // False sorts before true, which puts the default first; equal display names keep the
        // map's order by name.
        return std::pair(entry.name != kDefaultStyleName, std::string_view(entry.display_name));
    });
    return entries;
}

bool valid_style_name(std::string_view name)
{
    // With no slash or dot allowed, the name cannot lead out of the style folder when
    // user_style_path joins it.
    return name.size() <= kMaxNameBytes &&
           consists_of(name, [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; });
}

bool save_user_style(std::string_view name, std::string_view source, std::string* error)
{
    if (!valid_style_name(name))
        return fail(error, "Use a name containing letters, digits, - or _");
    if (source.empty() || source.size() > kMaxStyleSourceBytes || !is_balanced(source))
        return fail(error, "Style source is empty, too large or has unmatched parentheses/quotes");

    // Nothing is written until the trial has passed, so a rejected source leaves an existing sheet
    // as it was.
    DocStyle trial = builtin_style();
    apply_style_source(trial, source, name);
    if (!trial.warnings.empty())
        return fail(error, trial.warnings.front());

    if (no_save())
        return fail(error, "Saving disabled (--no-save)");
    if (!ensure_dir(user_path(DirKind::UserData, kStyleFolder)))
        return fail(error, "Cannot create user style directory");
    return write_file_atomic(user_style_path(name), source) || fail(error, "Cannot write user style sheet");
}

bool create_user_style(std::string_view name, std::string_view base, std::string* error)
{
    if (!valid_style_name(name) || !valid_style_name(base))
        return fail(error, "Invalid style name");
    if (name == kDefaultStyleName)
        return fail(error, "The built-in default name is reserved");
    if (name_taken(user_style_path(name)) || !find_style_path(name).empty())
        return fail(error, "That style name already exists");
    // The parent is loaded just to prove that the base can be read; the new sheet refers to it by
    // name.
    DocStyle parent;
    return load_style(base, parent, error) &&
           save_user_style(name, fmt::format(kNewSheet, replace_bytes(name, "-", ' '), base), error);
}

bool delete_user_style(std::string_view name, std::string* error)
{
    if (!valid_style_name(name) || name == kDefaultStyleName || no_save() || user_data_dir().empty())
        return fail(error, "Cannot delete this sheet");
    std::error_code reason;
    // Removal also returns false for a file that does not exist, but then sets no error code,
    // which tells the two messages apart.
    return std::filesystem::remove(user_style_path(name), reason) ||
           fail(error, reason ? reason.message() : "Not a user-owned sheet");
}

}  // namespace quorvel
