#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "document/document.h"

namespace quorvel {

struct SiteHints;

/// Where a page comes from, which decides what becomes of all that surrounds its main content.
enum class HtmlOrigin {
    Page,       ///< A web page or an HTML file: its chrome is kept as collapsed regions.
    Converter,  ///< Made from another format: only the content is kept.
};

/// How the services map a web address to one of their own; each answers "" for none, and may be absent.
struct NativeAddressHooks {
    std::function<std::string(std::string_view web_url)> native_url_for;
    /// Must accept any host, since it is the page's content that shows whether the guess holds.
    std::function<std::string(std::string_view web_url)> mastodon_ref_from_web_url;
};

/// Imports a whole page for reading: its main content, title, author and footnotes, guided by the site
/// hints of the address's host. Any text is accepted, and the address may be empty.
Document parse_html_page(std::string_view html, std::string_view address, HtmlOrigin origin,
                         const NativeAddressHooks& native = {});

/// The same with the given site hints, or with none when they are null.
Document parse_html_page(std::string_view html, std::string_view address, HtmlOrigin origin,
                         const SiteHints* hints, const NativeAddressHooks& native = {});

}  // namespace quorvel
