#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/discovery/page_links.h"

namespace quorvel {

/// The addresses of a page's icons, the best for a small site icon first: 32 pixels, then by distance
/// from that, then unsized, SVG, home-screen and ICO files.
std::vector<std::string> icon_candidates(const PageLinks& links);

/// The canonical address when it names the page itself in another form; empty when it could lead
/// elsewhere.
std::string safe_canonical(std::string_view page_address, std::string_view canonical);

}  // namespace quorvel
