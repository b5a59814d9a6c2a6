/*
 * Reduces addresses to bare domains and builds on that form to list parent domains and to merge
 * suggestion lists without repeats. The comparisons here are of exact lower-case text, so site
 * input goes through `similar_site_domain` first and `domain_chars_ok` judges its result. Nothing
 * is fetched: `related_fetch` returns the domain with a message and no sites.
 */
#include "services/discovery/similar_sites.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t kMaxDomainBytes = 253;

constexpr std::string_view kSld[] = {"co",  "com",  "org", "net", "ac",  "gov", "edu", "ne",  "or",   "go",
                                     "gob", "gouv", "mil", "nic", "ltd", "plc", "sch", "nom", "info", "biz"};

bool domain_char(char c)
{
    return is_ascii_lower(c) || is_ascii_digit(c) || c == '-' || c == '.';
}

}  // namespace

std::string similar_site_domain(std::string_view text)
{
    text = trimmed(text);
    if (text.size() > 2) {
        if (const auto scheme = split_once(text, "://"))
            text = scheme->after;
    }
    // The path goes before the user part is looked for, so an '@' in a path such as
    // "example.com/@ann" is not taken for the end of a user name.
    text = before_any(text, "/?#");
    if (const auto user = split_last(text, '@'))
        text = user->after;
    // A bracketed IPv6 host has colons of its own and is left whole; `domain_chars_ok` then
    // refuses it for its brackets.
    if (!text.starts_with('['))
        text = text.substr(0, text.find(':'));
    std::string domain = ascii_lower(text);
    while (domain.ends_with('.'))
        domain.pop_back();
    if (domain.size() > 3 && domain.starts_with("www."))
        domain.erase(0, 4);
    return domain;
}

bool domain_chars_ok(std::string_view domain)
{
    return !domain.empty() && domain.size() <= kMaxDomainBytes && !domain.starts_with('.') &&
           !domain.starts_with('-') && !domain.ends_with('.') && std::ranges::all_of(domain, domain_char) &&
           !contains(domain, "..");
}

// Expects lower-case labels. "co" with "uk" is a pair, "co" with "com" is not, because the top
// label must have two characters.
bool public_suffix_pair(std::string_view second_level, std::string_view top)
{
    return top.size() == 2 && std::ranges::find(kSld, second_level) != std::end(kSld);
}

std::vector<std::string> related_domains(std::string_view site)
{
    const std::string domain = similar_site_domain(site);
    std::vector<std::string> related;
    if (!domain_chars_ok(domain))
        return related;
    // The labels are views into `domain`, which must outlive them.
    const std::vector<std::string_view> labels = split(domain, '.');
    const std::size_t n = labels.size();
    // A last label of digits means an IPv4 address, whose tails are no parent domains.
    if (n < 2 || all_digits(labels.back()))
        return related;
    // "blog.shop.co.uk" gives itself and "shop.co.uk", then stops at "co.uk"; "blog.example.com"
    // gives itself and "example.com".
    for (std::size_t i = 0; i + 2 <= n; ++i) {
        if (n - i == 2 && public_suffix_pair(labels[i], labels[i + 1]))
            break;
        related.push_back(
            join(std::vector(labels.begin() + static_cast<std::ptrdiff_t>(i), labels.end()), "."));
    }
    return related;
}

RelatedResult related_fetch(std::string_view site, const RelatedKeys&)
{
    return {similar_site_domain(site), {}, {"Related sites need a build with -DQUORVEL_WEB=ON."}};
}

void merge_similar_sites(std::vector<SimilarSite>& into, const std::vector<SimilarSite>& more,
                         std::string_view site)
{
    std::unordered_set<std::string> seen;
    for (const SimilarSite& row : into)
        seen.insert(row.domain);
    const std::string own = similar_site_domain(site);
    for (const SimilarSite& row : more) {
        if (row.domain.empty() || row.domain == own)
            continue;
        // The insertion also records the new row, so a domain that occurs twice in `more` is
        // appended once, with its first row's data.
        if (seen.insert(row.domain).second)
            into.push_back(row);
    }
}

}  // namespace quorvel
