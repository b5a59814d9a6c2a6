#pragma once

#include <string_view>
#include <unordered_map>

#include "import/html/element_list.h"
#include "import/html/import_options.h"

// Each recogniser finds one idiom of real pages, and leaves the importer instructions for its tags.

namespace quorvel {

/// The instructions for a page, by the address of each tag's "<" in its text.
using PageTagMap = std::unordered_map<const char*, HtmlPageTag>;

/// Moves the empty link that is laid over a teaser card onto the headline that its label repeats.
void recover_headline_links(PageTagMap& map, std::string_view html, std::string_view base_url,
                            HtmlElems elems);

/// Makes articles of the items of a WordPress post list, and metadata of their dates, terms and authors.
void map_wordpress_blocks(PageTagMap& map, std::string_view html, HtmlElems elems);

/// Makes metadata of each short block around an author's link or a date of publication.
void map_marked_bylines(PageTagMap& map, std::string_view html, HtmlElems elems);

}  // namespace quorvel
