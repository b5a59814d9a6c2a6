/*
 * Looks up a name in a tags file and finds the line it is defined on. `identifier_at` takes the
 * name from a text, `find_tags_file` locates the tags file around a source, `find_tags` parses the
 * lines for that name, and `tag_line` resolves one result against the text of the defining file.
 */
#include "code/tag_file.h"

#include <optional>
#include <utility>

#include "code/enclosing_directories.h"
#include "code/file_language.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// In a path, unlike an address, "#" starts a fragment only where what precedes it is the file.
std::string local_path_of(std::string_view source)
{
    if (source.starts_with("file:"))
        return file_url_path(before_any(source, "#"));
    std::string path(source);
    // For "c#/a.cs#top" the last "#" is cut first, so the directory keeps its own.
    while (!file_exists(path) && contains(path, '#'))
        path.erase(path.rfind('#'));
    return file_exists(path) ? path : std::string(source);
}

/// Removes a search such as "/^int main()$/", which may itself hold tabs.
void take_pattern(std::string_view& rest, TagDef& def)
{
    const std::string_view delimiter = rest.substr(0, 1);
    rest.remove_prefix(1);
    consume_prefix(rest, "^");
    while (!rest.empty() && !consume_prefix(rest, delimiter)) {
        // Set anew at each character, so it ends true only when an unescaped "$" came last; that
        // "$" was added to the pattern and is removed below. "/^int x;$/" gives "int x;" as a
        // whole line.
        def.whole_line = rest.starts_with('$');
        const bool is_escape = rest.size() > 1 && rest[0] == '\\' && is_one_of(rest[1], "\\/?$");
        def.pattern += rest[is_escape ? 1 : 0];
        rest.remove_prefix(is_escape ? 2 : 1);
    }
    if (def.whole_line)
        def.pattern.pop_back();
}

void read_extension_fields(std::string_view fields, TagDef& def)
{
    // A field without a colon is the short form of the kind, as "f"; others, such as "class:Foo",
    // are ignored. A readable "line:" replaces the number from the address.
    for (std::string_view field : split_nonempty(fields, '\t')) {
        if (consume_prefix(field, "line:"))
            def.line = parse_digits<std::uint32_t>(field).value_or(def.line);
        else if (consume_prefix(field, "kind:") || !contains(field, ':'))
            def.kind = field;
    }
}

std::optional<TagDef> parse_tag(std::string_view line)
{
    TagDef def;
    def.name = take_until(line, '\t');
    def.file = take_until(line, '\t');
    if (def.file.empty() || line.empty())
        return std::nullopt;

    // The address is a number, a search, or both with a semicolon between.
    def.line = parse_digits<std::uint32_t>(take_while(line, is_ascii_digit)).value_or(0);
    // The semicolon is dropped only before a search, as in 12;/^x$/;" so that one opening the
    // extension fields is still there for the check below.
    if (starts_with_any(line, {";/", ";?"}))
        line.remove_prefix(1);
    if (starts_with_any(line, {"/", "?"}))
        take_pattern(line, def);
    if (consume_prefix(line, ";\""))
        read_extension_fields(line, def);
    return def;
}

}  // namespace

std::string identifier_at(std::string_view text, std::size_t offset, std::string_view language)
{
    const std::string_view punctuation = code_language(language) == "lisp" ? "_!*-?" : "_";
    const auto in_name = [=](char c) {
        return is_ascii_alnum(c) || !is_ascii(c) || is_one_of(c, punctuation);
    };

    // Walking back by bytes keeps characters whole, because bytes outside ASCII all count as part
    // of a name. In "a->count" an offset of 4 gives "count"; a run that starts with a digit gives
    // nothing.
    std::size_t start = utf8_byte_offset(text, offset);
    while (start > 0 && in_name(text[start - 1]))
        --start;
    const std::string_view name = leading_run(text.substr(start), in_name);
    return name.empty() || is_ascii_digit(name.front()) ? std::string() : std::string(name);
}

std::string find_tags_file(std::string_view source)
{
    for (const std::filesystem::path& directory : enclosing_directories(local_path_of(source)))
        for (const std::string_view name : {"tags", ".tags"})
            if (file_exists(directory / name))
                return directory / name;
    return {};
}

std::vector<TagDef> find_tags(std::string_view tags, std::string_view name)
{
    // Lines that begin with "!" describe the file itself.
    if (name.empty() || name.starts_with('!'))
        return {};

    // The tab makes the match exact, so "foo" does not find "foobar". All lines are scanned, so
    // the file need not be sorted.
    const std::string prefix = concat({name, "\t"});
    std::vector<TagDef> defs;
    while (!tags.empty()) {
        const std::string_view line = take_line(tags);
        if (std::optional<TagDef> def = line.starts_with(prefix) ? parse_tag(line) : std::nullopt)
            defs.push_back(std::move(*def));
    }
    return defs;
}

std::uint32_t tag_line(const TagDef& def, std::string_view source)
{
    if (def.pattern.empty())
        return def.line;

    std::uint32_t found = 0;
    // The first match counts unless another stands on the recorded line. With matches at 3 and 9,
    // a recorded 9 gives 9, 7 gives 3, and 0 stops the search at 3. No match gives 0.
    for (std::uint32_t number = 1; !source.empty() && (found == 0 || number <= def.line); ++number) {
        const std::string_view line = take_line(source);
        const bool matches = def.whole_line ? line == def.pattern : line.starts_with(def.pattern);
        if (matches && (found == 0 || number == def.line))
            found = number;
    }
    return found;
}

}  // namespace quorvel
