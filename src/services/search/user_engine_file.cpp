/*
 * Reads and writes the person's own engines as s-expressions of the form (engine ID (property
 * value) ...). Reading goes from parse_engines through read_engine to read_property; faults are
 * collected as text, and an entry is dropped only when its id or url is bad. load_engines lays the
 * entries over the built-in ones, a later one replacing an earlier one of the same id. Saving
 * appends to the old text, so by the same rule the new entry wins.
 */
#include "services/search/user_engine_file.h"

#include <algorithm>
#include <utility>

#include "foundation/atomic_file.h"
#include "foundation/failure.h"
#include "foundation/files.h"
#include "foundation/quoted_text.h"
#include "foundation/sexpr.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

constexpr std::string_view kFileName = "search.sexp";
constexpr std::string_view kPropertyLine = "\n        (";

// Shared by read_property and engine_sexp, so a text property added here is both read and written.
constexpr std::pair<std::string_view, std::string SearchEngine::*> kTextProperties[] = {
    {"name", &SearchEngine::name}, {"keyword", &SearchEngine::keyword}, {"badge", &SearchEngine::badge},
    {"url", &SearchEngine::url},   {"kind", &SearchEngine::kind},       {"space", &SearchEngine::space},
};

/// Answers what is wrong with the property; nothing if it was taken.
std::string read_property(SearchEngine& engine, const SExpr& property)
{
    const std::string& key = property.children[0].text;
    const std::string& value = property.children[1].text;
    // Checked before the value is stored, so an unknown kind leaves the engine with the kind it
    // had.
    if (key == "kind" && !is_search_kind(value))
        return "unknown kind " + value;
    for (const auto& [name, field] : kTextProperties) {
        if (key == name) {
            engine.*field = value;
            return {};
        }
    }
    if (key == "enabled") {
        const bool on = is_one_of_ci(value, {"yes", "true", "1", "on"});
        if (!on && !is_one_of_ci(value, {"no", "false", "0", "off"}))
            return "enabled needs yes or no, not " + value;
        engine.enabled = on;
    } else if (key == "color") {
        // A malformed colour and black both end as 0 and are refused, since 0 in SearchEngine
        // means no colour.
        const std::uint32_t color = parse_hex_color(value).value_or(0);
        if (color == 0)
            return "color needs #rrggbb, not " + value;
        engine.color = color;
    } else if (key == "site") {
        for (const SExpr& site : property.arguments())
            engine.sites.push_back(site.text);
        std::erase(engine.sites, "");
    } else {
        return "unknown property " + key;
    }
    return {};
}

bool is_template(std::string_view url)
{
    // A second "%s" would stay in the finished address as it stands, because search_plan fills
    // just the first.
    const auto around = split_once(url, "%s");
    return around && !contains(around->after, "%s") && starts_with_any(url, {"http://", "https://"});
}

std::optional<SearchEngine> read_engine(const SExpr& entry, std::vector<std::string>& errors)
{
    const std::string id = entry.arguments().empty() ? "" : entry.arguments().front().text;
    if (!is_engine_id(id)) {
        errors.push_back("engine id must be lower-case letters, digits and '-': \"" + id + '"');
        return std::nullopt;
    }
    SearchEngine engine{.id = id, .name = id};
    // The id is itself the first argument; having no children, it is passed over here, as is a
    // property without a value. A fault in one property is reported, but the rest of the entry is
    // still used.
    for (const SExpr& property : entry.arguments()) {
        if (const std::string fault = property.children.size() >= 2 ? read_property(engine, property) : "";
            !fault.empty())
            errors.push_back("engine " + id + ": " + fault);
    }
    if (!is_template(engine.url)) {
        errors.push_back("engine " + id + ": url needs an http(s) address with one %s");
        return std::nullopt;
    }
    if (engine.badge.empty())
        engine.badge = utf8_substr(engine.name, 0, 1);
    return engine;
}

std::string one_line(std::string_view text)
{
    return replace_bytes(text, "\r\n", ' ');
}

std::string sexp_string(std::string_view text)
{
    return backslash_quoted(one_line(text));
}

}  // namespace

std::vector<SearchEngine> parse_engines(std::string_view text, std::vector<std::string>* errors)
{
    std::vector<SearchEngine> engines;
    std::vector<std::string> unheard;
    for (const SExpr& form : sexpr_parse_all(text)) {
        if (auto engine =
                form.head() == "engine" ? read_engine(form, errors ? *errors : unheard) : std::nullopt)
            engines.push_back(std::move(*engine));
    }
    return engines;
}

std::vector<SearchEngine> load_engines()
{
    std::vector<SearchEngine> engines = builtin_engines();
    for (SearchEngine& entry : parse_engines(read_file(user_path(DirKind::UserData, kFileName)).bytes)) {
        // The entry is replaced whole, not merged: one for "reddit" is enabled unless it says
        // otherwise, loses the built-in note and has only the sites it names. It keeps its place
        // in the list, while a new id goes to the end.
        if (const auto known = std::ranges::find(engines, entry.id, &SearchEngine::id);
            known != engines.end())
            *known = std::move(entry);
        else
            engines.push_back(std::move(entry));
    }
    return engines;
}

std::optional<FileStamp> user_engines_stamp()
{
    return file_stamp(user_path(DirKind::UserData, kFileName));
}

std::string engine_sexp(const SearchEngine& engine)
{
    const SearchEngine usual;
    std::string text = "(engine " + sexp_string(engine.id);
    for (const auto& [name, field] : kTextProperties) {
        // Defaults are left out, as the reader starts from them anyway. The url is written
        // regardless, since read_engine refuses an entry without one.
        if (engine.*field != usual.*field || is_one_of(name, {"name", "url"}))
            text += concat({kPropertyLine, name, " ", sexp_string(engine.*field), ")"});
    }
    std::string sites;
    for (const std::string& site : engine.sites)
        sites += " " + sexp_string(site);
    if (!sites.empty())
        text += concat({kPropertyLine, "site", sites, ")"});
    return text + ")\n";
}

bool save_user_engine(const SearchEngine& engine, std::string* error)
{
    const std::string path = user_path(DirKind::UserData, kFileName);
    if (path.empty() || no_save())
        return fail(error, "no user data directory to save in");
    if (!ensure_dir(user_data_dir()))
        return fail(error, "cannot create " + user_data_dir());
    const FileContents old = read_file(path);
    // A missing file counts as empty. Any other failure must stop here, since going on would write
    // a file with the new entry alone and lose the old ones.
    if (!old && old.status != ReadStatus::Missing)
        return fail(error, "cannot read " + path);

    std::string text = old.bytes;
    if (!text.empty() && !text.ends_with('\n'))
        text += '\n';
    if (find_engine(parse_engines(old.bytes), engine.id))
        text += ";; " + engine.id + " replaced below (the last entry of an id wins)\n";
    // one_line is needed here: a line break in the site would end the ";;" comment and leave the
    // rest to be read as a form.
    text += ";; Added from " + (engine.sites.empty() ? "a web page" : one_line(engine.sites.front())) +
            " (OpenSearch)\n";
    return write_file_atomic(path, text + engine_sexp(engine)) || fail(error, "cannot write " + path);
}

}  // namespace quorvel
