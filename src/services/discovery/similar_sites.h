#pragma once

#include <string>
#include <string_view>
#include <vector>

// The domain of a site, the domains that count as the same site, and the suggestions of similar-site
// services for it.

namespace quorvel {

struct SimilarSite {
    std::string domain;
    std::string title;
    std::string description;
    std::string category;  ///< Levels joined by " › ".
    double score = 0;      ///< 0 to 1; 0 when the service gives none.
    std::string source;    ///< The service that suggested it.
};

/// The credentials of the similar-site services, which the caller looks up.
struct RelatedKeys {
    std::string similarity_token;
    std::string match_key;
};

struct RelatedResult {
    std::string domain;
    std::vector<SimilarSite> sites;
    std::vector<std::string> messages;
};

/// The bare lower-case domain of an address or a host, without "www."; empty when it holds none.
std::string similar_site_domain(std::string_view text);

/// Whether a normalised domain is made of what a domain may hold.
bool domain_chars_ok(std::string_view domain);

/// Whether two labels form a public suffix such as "co.uk".
bool public_suffix_pair(std::string_view second_level, std::string_view top);

/// The domain and its parents down to the registrable one, longest first.
std::vector<std::string> related_domains(std::string_view site);

/// The related sites of a site. This build fetches none, and says why.
RelatedResult related_fetch(std::string_view site, const RelatedKeys& keys);

/// Appends the suggestions of `more` whose domain is new and not the site's own.
void merge_similar_sites(std::vector<SimilarSite>& into, const std::vector<SimilarSite>& more,
                         std::string_view site);

}  // namespace quorvel
