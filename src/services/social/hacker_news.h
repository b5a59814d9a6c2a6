#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"
#include "services/common/service_bar.h"

namespace quorvel {

/// A list of stories, an item or a user: exactly one of the first three fields is set.
struct HnPage {
    std::string list;  ///< "top", "new", "best", "ask" or "show".
    std::int64_t item = 0;
    std::string user;
    int page = 1;
};

std::optional<HnPage> parse_hn_url(std::string_view address);
bool is_hn_url(std::string_view address);

/// A page of Hacker News is "hn:" and its web path.
bool is_hn_ref(std::string_view text);

/// The two mappings answer nothing for other text.
std::string hn_ref_from_url(std::string_view address);
std::string hn_web_url(std::string_view text);

/// The bar for a web address.
std::optional<ServiceBar> hn_service_bar(std::string_view address);

/// Appends the text of a story or comment, in which a paragraph that begins with ">" is a quotation.
void hn_append_html(Document& doc, NodeId parent, std::string_view html);

}  // namespace quorvel
