/*
 * Reads the answers of three sources of similar sites into one common form: two JSON replies and
 * one web page with JSON embedded in it. Each parser finds its list of items, drops those whose
 * domain is not acceptable, and brings scores to a range of 0 to 1. A reply that cannot be read
 * gives an empty list and a message that names the source. A readable one without items gives an
 * empty list and no message.
 */
#include "services/discovery/similar_site_replies.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/failure.h"
#include "foundation/json.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

// These names serve twice: as the source stored with each site and as the start of a failure
// message.
constexpr std::string_view kMatchScore = "Match score";
constexpr std::string_view kSiteData = "Site data";
constexpr std::string_view kSimilarity = "Similarity";
constexpr std::string_view kCategorySeparator = " \u203A ";
constexpr std::string_view kDataMarker = "id=\"__NEXT_DATA__\"";

// A missing member, one that is not a string, and an item that is not an object all give an empty
// text, so callers need no checks of their own.
std::string member_text(const Json& item, std::string_view key)
{
    const Json* value = item.is_object() ? json_get(item, key) : nullptr;
    return value && value->is_string() ? value->text : std::string();
}

/// A number, or a text that begins with one; clamped to 0 to 1 after scaling. "nan" counts as 0, or it
/// would survive the clamp and upset the ordering.
double member_score(const Json& item, std::string_view key, double scale)
{
    const Json* value = item.is_object() ? json_get(item, key) : nullptr;
    double score = 0;
    if (value && value->is_number()) {
        score = value->number;
    } else if (value && value->is_string()) {
        std::string_view text = trimmed_left(value->text, kAsciiSpaces);
        score = take_double(text).value_or(0.0);
    }
    // With a scale of 100, a score of 87 becomes 0.87 and one of 150 is clamped to 1.
    score /= scale;
    return std::isnan(score) ? 0.0 : std::clamp(score, 0.0, 1.0);
}

std::string trimmed_text(const Json& item, std::string_view key)
{
    return std::string(trimmed(member_text(item, key)));
}

// Returns the empty list as well, so that a parser can report a failure and leave in one
// statement.
std::vector<SimilarSite> failed(std::string* message, std::string_view label, std::string_view reason)
{
    fail(message, concat({label, ": ", reason}));
    return {};
}

/// The items of a reply: the root array, or the first of the members that holds an array.
const std::vector<Json>& item_list(const Json& root, WordList keys)
{
    // The function returns a reference, so "no items" needs a list that outlives the call. The
    // other results point into `root`, which must stay alive while they are used.
    static const std::vector<Json> none;
    if (root.is_array())
        return root.items;
    if (!root.is_object())
        return none;
    // The order of the keys is their priority. The first array found is taken even if it is empty.
    for (const std::string_view key : keys) {
        const Json* value = json_get(root, key);
        if (value && value->is_array())
            return value->items;
    }
    return none;
}

// "News" and "Sports" give "News › Sports"; if either is empty, the other stands alone without a
// separator.
std::string joined_category(std::string category, std::string_view subcategory)
{
    if (!subcategory.empty()) {
        if (!category.empty())
            category += kCategorySeparator;
        category += subcategory;
    }
    return category;
}

}  // namespace

std::vector<SimilarSite> parse_match_score_reply(std::string_view reply, std::string* message)
{
    const std::optional<Json> root = json_parse(reply);
    if (!root)
        return failed(message, kMatchScore, "unreadable reply");
    // An error reported by the service is passed on in its own words. It counts only if it is a
    // text that is not empty.
    if (const std::string error = member_text(*root, "error"); !error.empty())
        return failed(message, kMatchScore, error);
    std::vector<SimilarSite> sites;
    for (const Json& item : item_list(*root, {"data", "results", "sites"})) {
        std::string domain = similar_site_domain(member_text(item, "domain"));
        // The address of the site stands in when the item names no usable domain.
        if (domain.empty())
            domain = similar_site_domain(member_text(item, "url"));
        if (!domain_chars_ok(domain))
            continue;
        // The domain is moved out here, so it must not be read after this statement.
        sites.push_back({std::move(domain), trimmed_text(item, "title"), trimmed_text(item, "description"),
                         joined_category(member_text(item, "category"), member_text(item, "subcategory")),
                         member_score(item, "match_score", 100), std::string(kMatchScore)});
    }
    return sites;
}

std::vector<SimilarSite> parse_site_data_page(std::string_view page, std::string* message)
{
    // The data sits in a script element. The marker lies inside its opening tag, so the JSON
    // begins after the next ">" and ends at the closing tag.
    const std::size_t marker = page.find(kDataMarker);
    if (marker == std::string_view::npos)
        return failed(message, kSiteData, "page without site data");
    const std::size_t open = page.find('>', marker);
    // When the opening tag is not closed, "not found" is carried over, so the single test below
    // covers both cases.
    const std::size_t close = open == std::string_view::npos ? open : page.find("</script>", open);
    if (close == std::string_view::npos)
        return failed(message, kSiteData, "truncated site data");
    const std::optional<Json> root = json_parse(page.substr(open + 1, close - open - 1));
    if (!root)
        return failed(message, kSiteData, "unreadable site data");
    std::vector<SimilarSite> sites;
    // A page whose data has no such list is not a failure: the result is empty and no message is
    // set.
    const Json* items = json_path(*root, "props/pageProps/siteData/SimilarSites");
    if (!items || !items->is_array())
        return sites;
    for (const Json& item : items->items) {
        std::string domain = similar_site_domain(member_text(item, "Site"));
        if (!domain_chars_ok(domain))
            continue;
        // Underscores become spaces and slashes become separators: "Arts_and_Entertainment/Music"
        // reads "Arts and Entertainment › Music".
        const std::string category =
            replace_all(replace_bytes(member_text(item, "Category"), "_", ' '), "/", kCategorySeparator);
        sites.push_back({std::move(domain), trimmed_text(item, "Title"), trimmed_text(item, "Description"),
                         category, member_score(item, "Grade", 1), std::string(kSiteData)});
    }
    return sites;
}

std::vector<SimilarSite> parse_similarity_reply(std::string_view reply, std::string* message)
{
    const std::optional<Json> root = json_parse(reply);
    if (!root)
        return failed(message, kSimilarity, "unreadable reply");
    if (const std::string error = member_text(*root, "error"); !error.empty()) {
        // The text in "msg" is preferred; the "error" value is reported only when there is none.
        const std::string said = member_text(*root, "msg");
        return failed(message, kSimilarity, said.empty() ? error : said);
    }
    std::vector<SimilarSite> sites;
    for (const Json& item : item_list(*root, {"data", "results", "similar", "sites"})) {
        std::string domain = similar_site_domain(member_text(item, "domain"));
        if (!domain_chars_ok(domain))
            continue;
        sites.push_back({std::move(domain),
                         trimmed_text(item, "title"),
                         trimmed_text(item, "description"),
                         {},
                         member_score(item, "similarity", 1),
                         std::string(kSimilarity)});
    }
    // Puts the best match first, with equal scores in the order of the reply. The other two
    // parsers keep the order they are given. The comparison relies on member_score never returning
    // NaN.
    std::ranges::stable_sort(sites, std::greater<>{}, &SimilarSite::score);
    return sites;
}

}  // namespace quorvel
