#pragma once

#include <string>
#include <string_view>
#include <vector>

// What real pages mean by their attributes. `attrs` is the text of one start tag, names are in lower case,
// and an empty answer means "none".

namespace quorvel {

/// The words of the class attribute, in lower case.
std::vector<std::string> class_words(std::string_view attrs);

/// The label of an element that is page chrome, such as "navigation" or "cookie notice".
std::string_view chrome_role(std::string_view name, std::string_view attrs);

/// Whether the element is page chrome by its name alone.
bool is_chrome_tag(std::string_view name);

/// Whether the element and its content are hidden from those who look at the page.
bool is_hidden(std::string_view attrs);

/// Whether a hidden element is meant to be read aloud all the same.
bool is_screen_reader_text(std::string_view attrs);

/// The relation of a link: "tag", "mention" or "author".
std::string_view html_social_rel(std::string_view attrs);

/// What the date of a time element is: "published" or "updated".
std::string_view html_time_rel(std::string_view attrs);

/// The canonical name of the language of a code element.
std::string html_code_language(std::string_view attrs);

/// The last value, in lower case, that the style attribute gives a property.
std::string css_decl(std::string_view attrs, std::string_view property);

/// The canonical alignments of a cell, row or column.
std::string html_cell_align(std::string_view attrs);
std::string html_cell_valign(std::string_view attrs);

/// "left" or "right" for a table or a figure that floats.
std::string_view table_float_side(std::string_view attrs);
std::string_view figure_float_side(std::string_view attrs);

}  // namespace quorvel
