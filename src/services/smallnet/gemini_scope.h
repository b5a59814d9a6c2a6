#pragma once

#include <string>
#include <string_view>

// A scope is where a Gemini client identity is presented: itself a Gemini address, of one server and a
// path below which it applies. Scopes and addresses compare in one normal form: the host in lower case,
// no default port, no query.

namespace quorvel {

/// This page and the addresses below it; empty for what is no Gemini address.
std::string gemini_scope_of_page(std::string_view address);

/// The whole server of the address.
std::string gemini_scope_of_site(std::string_view address);

/// Whether the path of the address lies within the scope's, segment by segment, once "." and ".." are gone
/// from both.
bool gemini_scope_covers(std::string_view scope, std::string_view address);

}  // namespace quorvel
