#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/discovery/similar_sites.h"

// The replies of the three similar-site services. On failure each gives nothing and says why in
// `message`, which may be null; a reply without usable rows gives nothing and leaves it alone.

namespace quorvel {

/// A JSON list of sites with a match score from 0 to 100, a category and a subcategory.
std::vector<SimilarSite> parse_match_score_reply(std::string_view reply, std::string* message);

/// A web page whose embedded site data lists the similar sites.
std::vector<SimilarSite> parse_site_data_page(std::string_view page, std::string* message);

/// A JSON list of sites with a similarity from 0 to 1, the most similar first.
std::vector<SimilarSite> parse_similarity_reply(std::string_view reply, std::string* message);

}  // namespace quorvel
