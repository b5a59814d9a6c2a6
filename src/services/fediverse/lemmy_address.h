#pragma once

#include <string>
#include <string_view>

// A page of a Lemmy instance is "lemmy:HOST/PATH", with a path of its web site or of its API.

namespace quorvel {

bool is_lemmy_ref(std::string_view text);

/// Whether a web address, on whatever host, has the path of a community, a post or the API.
bool is_lemmy_url(std::string_view url);

/// The ref text of such an address; empty for any other, and for one of the version-3 API.
std::string lemmy_ref_from_url(std::string_view url);

/// The web page of a ref, which for an API path is the front page of the instance; empty for other text.
std::string lemmy_web_url(std::string_view text);

/// The address with its first "/api/v3/" turned into "/api/alpha/".
std::string lemmy_alpha_api_url(std::string_view url);

/// The bare host name, in lower case, of a host or a web address; empty if it cannot be an instance's.
std::string lemmy_instance_host(std::string_view text);

/// Escapes search words for the query of an address.
std::string lemmy_query_escape(std::string_view text);

}  // namespace quorvel
