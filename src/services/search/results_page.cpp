/*
 * Builds the pieces from which result pages are put together: escaped text, headers, links and
 * shortened lines, along with helpers that take results out of JSON. Labels pass through
 * one_line() and search_md_escape() inside link(), on which the media links rest in turn. The
 * functions keep no state; most return new strings, but host_of() returns a view into its
 * argument.
 */
#include "services/search/results_page.h"

#include <algorithm>
#include <utility>

#include "foundation/ascii.h"
#include "foundation/json_scanners.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

constexpr std::size_t kLongestMetadata = 230;
// Bounds how many bytes first_string() copies from an array, however long the rest of the JSON is.
constexpr std::size_t kLongestArrayText = 4096;

bool is_one_line_blank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

}  // namespace

std::string search_md_escape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // Stays true across leading spaces, so "  # a" becomes "  \# a", while the "#" in "a # b" is
    // left alone.
    bool line_start = true;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n' || c == ' ') {
            escaped += c;
            line_start = line_start || c == '\n';
            continue;
        }
        // A line of a response must not open a block of ours, an inclusion of a file least of all.
        const bool opens_block = line_start && (is_one_of(c, "#+-") || text.substr(at).starts_with(":::"));
        if (opens_block || is_one_of(c, "*[\\]_`"))
            escaped += '\\';
        escaped += c;
        line_start = false;
    }
    return escaped;
}

namespace results {

std::string header(std::string_view title, const SearchPlan& plan)
{
    return concat({"# ", title, ": ", search_md_escape(plan.query), "\n\n"});
}

std::string no_results(std::string_view title, const SearchPlan& plan)
{
    return header(title, plan) + "No results.\n";
}

std::string link(std::string_view label, std::string_view url)
{
    // Brackets in the label turn into parentheses, so "a [b]" is shown as "a (b)" and cannot close
    // the link text early.
    std::string shown = one_line(label);
    std::ranges::replace(shown, '[', '(');
    std::ranges::replace(shown, ']', ')');
    // Line breaks and other controls would end the list line and let the address write markup.
    const std::string target = percent_encode_unless(url, [](char c) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative, fail the
        // comparison with 0x20 and be encoded. "%" is kept, so addresses that are already encoded
        // stay as they are.
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte != 0x7F && !is_one_of(c, " ()<>");
    });
    return concat({"[", search_md_escape(shown), "](", target, ")"});
}

// Blanks are held back until the next character, so none lead or trail, and they do not count
// towards `max`. With a `max` of 3, "ab cd" becomes "ab c…", while "abc" stays whole, as the mark
// appears only when a further character arrives.
std::string one_line(std::string_view text, std::size_t max)
{
    std::string line;
    std::size_t characters = 0;
    bool blank_pending = false;
    for (const char c : text) {
        if (is_one_line_blank(c)) {
            blank_pending = true;
            continue;
        }
        // Continuation bytes are added before the limit is tested, so the last character let in
        // keeps all its bytes.
        if (is_utf8_continuation(c)) {
            line += c;
            continue;
        }
        if (max != kWhole && characters >= max) {
            line += "…";
            break;
        }
        ++characters;
        if (blank_pending && !line.empty())
            line += ' ';
        blank_pending = false;
        line += c;
    }
    return line;
}

std::string metadata(std::string_view text)
{
    return text.empty() ? std::string{}
                        : std::string{kDash} + search_md_escape(one_line(text, kLongestMetadata));
}

std::string first_string(std::string_view json, std::string_view key)
{
    if (std::string plain = json_str_field(json, key); !plain.empty())
        return plain;
    const std::string quoted = concat({"\"", key, "\""});
    std::size_t at = json.find(quoted);
    if (at == std::string_view::npos)
        return {};
    // The 1 steps over the colon, which has to follow the key directly; blanks may come only after
    // it. The position may now lie past the end, which the bounds checks below catch.
    at += quoted.size() + 1;
    const auto skip_blanks = [&] {
        while (at < json.size() && is_one_line_blank(json[at]))
            ++at;
    };
    skip_blanks();
    if (at >= json.size() || json[at] != '[')
        return {};
    ++at;
    skip_blanks();
    if (at >= json.size() || json[at] != '"')
        return {};
    // The rest of the array is wrapped as the member "v", so json_str_field() reads its first
    // string as it would any other field, and what follows that string does not matter.
    return json_str_field(concat({"{\"v\":", json.substr(at, kLongestArrayText), "}"}), "v");
}

std::string plural(std::int64_t n, std::string_view one, std::string_view many)
{
    return concat({std::to_string(n), " ", n == 1 ? one : many});
}

std::string_view host_of(std::string_view url)
{
    const auto halves = split_once(url, "://");
    return halves ? before_any(halves->after, "/?#") : std::string_view{};
}

bool numeric_id(std::string_view id)
{
    return all_digits(id) && id != "0";
}

std::string media_link(std::string_view label, std::string_view kind, std::string_view id)
{
    return link(label, concat({"media:", kind, ":", id}));
}

std::string numeric_media_link(std::string_view label, std::string_view kind, std::int64_t id)
{
    return id > 0 ? media_link(label, kind, std::to_string(id)) : std::string{};
}

std::vector<ResultObject> result_objects(std::string_view json, std::string_view key)
{
    std::vector<ResultObject> found;
    for (std::string& raw : json_object_array_after_key(json, key)) {
        // The flattened copy has to be made before `raw` is moved into the result.
        std::string own = json_top_level(raw);
        found.push_back({std::move(raw), std::move(own)});
    }
    return found;
}

std::string flattened_object(std::string_view json, std::string_view key)
{
    return json_top_level(json_object_after_key(json, key));
}

std::string wrapped_items(std::string_view body)
{
    // The body is inserted unparsed: [{"id":1}] becomes {"items":[{"id":1}]}, which
    // result_objects() can search by key.
    return concat({"{\"items\":", body, "}"});
}

}  // namespace results
}  // namespace quorvel
