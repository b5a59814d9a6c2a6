#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The addresses of the libraries and archives. A mapping answers nothing for text that is not its own.

/// "ia:IDENTIFIER": an item or a collection of the Internet Archive.
bool is_ia_ref(std::string_view text);
std::string ia_web_url(std::string_view text);
std::string ia_ref_from_url(std::string_view url);

/// "pmc:PMC123": an article of PubMed Central.
bool is_pmc_ref(std::string_view text);
std::string pmc_web_url(std::string_view text);
std::string pmc_ref_from_url(std::string_view url);

/// "wikipedia:[LANGUAGE/]TITLE"; English where no language is given.
bool is_wikipedia_ref(std::string_view text);
std::string wikipedia_web_url(std::string_view text);
std::string wikipedia_ref_from_url(std::string_view url);

/// Another article in the language of a ref.
std::string wikipedia_sibling_ref(std::string_view text, std::string_view title);

/// "wayback:[TIMESTAMP/]ADDRESS": an archived copy of a web page or, without a time, the list of them.
struct WaybackRef {
    std::string timestamp;
    std::string url;
};

bool is_wayback_ref(std::string_view text);
std::string wayback_web_url(std::string_view text);
std::optional<WaybackRef> wayback_ref_from_snapshot_url(std::string_view url);
std::string wayback_lookup_ref(std::string_view url);

/// "headless:ADDRESS": a web page as a browser without a window would render it.
bool is_headless_ref(std::string_view text);
std::string headless_ref(std::string_view url);

/// The program that renders such pages. There is none to run, so this is empty.
std::string find_headless_browser();

/// Whether the address is a page of the Standard Ebooks catalogue.
bool is_standard_ebooks_url(std::string_view url);

/// The EPUB file of a book's page at Standard Ebooks or Project Gutenberg, or of an address that is one.
std::string ebook_download_url(std::string_view url);

/// Whether there is such a file for an address outside that catalogue.
bool is_remote_epub_url(std::string_view url);

}  // namespace quorvel
