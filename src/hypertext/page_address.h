#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The address by which a page is compared and stored: a local path becomes an absolute "file://" address.
std::string page_address(std::string_view page);

/// A locator with its page made a `page_address`.
std::string canonical_address(std::string_view address);

/// Whether two paths or addresses name one page.
bool same_page(std::string_view a, std::string_view b);

/// A locator with its point made the last of its cuts.
std::string cut_address(std::string_view address);

/// The address without the "#" that ends it when nothing follows its first "#": "page#" names the page,
/// at its top. Any other address is given back whole.
std::string_view without_empty_fragment(std::string_view address);

}  // namespace quorvel
