#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The title that the head of a page gives, its "og:title" before its title element; empty for none.
std::string html_page_title(std::string_view html);

/// The author that the head of a page names, unless by a web address; empty for none.
std::string html_page_author(std::string_view html);

/// The plain text of the first heading; empty when there is none or it is not closed.
std::string first_heading_text(std::string_view html);

/// Whether a heading has the words of the title, or of a title that adds the site's name at either end.
bool html_heading_repeats_title(std::string_view heading, std::string_view title);

}  // namespace quorvel
