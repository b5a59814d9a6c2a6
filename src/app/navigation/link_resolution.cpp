/*
 * Decides what a link written in a page means: a place in the same document, a local page, a
 * remote address or something external. `resolve_link` tries these in a fixed order, and the first
 * match wins. Relative links are first made absolute against a small-net page, or else resolved
 * against the folder of the page's file or installed page. The page and the fragment are handled
 * apart, so that a path may itself hold a "#" and a fragment can travel beside the address.
 */
#include "app/navigation/link_resolution.h"

#include <filesystem>
#include <utility>

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "document/links.h"
#include "editing/caret_motion.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "hypertext/locator.h"
#include "hypertext/page_address.h"
#include "hypertext/text_selector.h"
#include "services/remote_addresses.h"
#include "services/smallnet/resolve_reference.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;

/// The path or address that the page of a link names from `base`.
std::string resolve_page(const std::string& page, const std::string& base)
{
    if (!looks_like_local_path(page) || fs::path(page).is_absolute())
        return page;
    // Links between installed pages stay in the data scheme: from "guide/a.md", the page "b.md"
    // becomes the data address of "guide/b.md".
    if (const auto installed = strip_prefix(base, kDataScheme))
        return data_address((fs::path(*installed).parent_path() / page).generic_string());
    // A small-net address has no folder on disk, so its folder is left empty and the page is
    // looked for among the installed data instead.
    if (const std::string folder = is_smallnet_url(base) ? "" : parent_dir(base); !folder.empty())
        return canon_path((fs::path(folder) / page).string());
    const std::string example = find_data_address(page);
    return example.empty() ? page : example;
}

/// A locator on another page, in text that reads back as that page even if its path holds a "#".
std::string address_on(const std::string& page, Locator locator)
{
    if (page.empty())
        return {};
    locator.page = contains(page, '#') ? page_address(page) : page;
    return format_locator(locator);
}

/// An imported file's links may name files beside its converted text instead of beside itself.
std::string document_page(const DocBuffer& buffer, const std::string& page)
{
    std::string resolved = resolve_page(page, buffer.path);
    // The place beside the file itself has priority. The converted text's folder is tried only if
    // nothing exists there, and if neither holds the page, the first answer stays.
    if (buffer.content_path.empty() || !looks_like_local_path(resolved) || path_exists(resolved))
        return resolved;
    std::string beside_content = resolve_page(page, buffer.content_path);
    return path_exists(beside_content) ? beside_content : resolved;
}

LinkTarget local_target(App& app, const Pane& pane, const std::string& link)
{
    // Without a "#", `find` gives `npos`, which `substr` below would reject with an exception; the
    // minimum turns it into the length and the fragment into an empty string. For "b.md#top" the
    // split is at 4, leaving "b.md" and "#top".
    const std::size_t hash = std::min(link.find('#'), link.size());
    const Locator locator = parse_locator(link.substr(0, hash));
    const std::string page = link.starts_with("file:") ? file_url_path(locator.page)
                                                       : document_page(buf(app, pane.buffer), locator.page);
    if (page.empty())
        return {};
    // A "#" that nothing follows names no place: the page opens at its top.
    const std::string fragment = link.substr(hash);
    return {LinkKind::Local, address_on(page, locator), fragment == "#" ? "" : fragment};
}

}  // namespace

std::optional<Caret> place_in_page(const Document& doc, std::string_view href, AnchorIndex* anchors)
{
    if (href == "#") {
        Caret top;
        move_to_document_start(doc, top);
        return top;
    }
    if (std::optional<Caret> place = jump_to_href(doc, href, anchors))
        return place;
    if (!href.starts_with('#'))
        return std::nullopt;
    // Reached when no anchor matches. The fragment is parsed behind a placeholder page, and only a
    // text quotation is accepted; the place is then the anchor of the passage found.
    const std::optional<Selector> point = parse_locator(concat({"page", href})).point;
    if (!point || point->kind != SelectorKind::Text)
        return std::nullopt;
    const std::optional<Selection> passage = resolve_text(doc, kNoNode, *point);
    return passage ? std::optional(passage->anchor) : std::nullopt;
}

LinkTarget resolve_link(App& app, int view, const std::string& href)
{
    Pane& pane = view_pane(app, view);
    // The document's own anchors come first, whatever form the link has.
    if (const std::optional<Caret> place = place_in_page(doc_of(app, pane), href, &pane.anchors))
        return {.kind = LinkKind::Anchor, .caret = *place};
    // A fragment that names nothing in this page must stop here with kind `None`, or it would go
    // on to be resolved as a page.
    if (href.empty() || href.starts_with('#'))
        return {};

    const std::string link = smallnet_link_address(app, view, href);
    if (link.starts_with("file:"))
        return local_target(app, pane, link);
    if (is_in_app_remote_url(link))
        return {LinkKind::Remote, link};
    const std::string page = parse_locator(link).page;
    if (is_stored_revision_address(page))
        return {LinkKind::Local, link};
    return is_inapp_doc_href(app, page) ? local_target(app, pane, link)
                                        : LinkTarget{LinkKind::External, href};
}

std::string resolve_doc_href(App& app, const std::string& href, const std::string& base)
{
    if (!looks_like_local_path(href))
        return href;
    // "page#" names no page of that name but the page, at its top, which the "#" goes on to ask for.
    const std::string_view link = without_empty_fragment(href);
    const Locator locator = parse_locator(link);
    const std::string address = address_on(
        resolve_page(locator.page, base.empty() ? path_of(app, focused_pane(app)) : base), locator);
    // Equal sizes mean that no empty fragment was taken off. For "b.md#" the sizes differ by one,
    // and the "#" is put back behind the resolved address.
    return address.empty() || link.size() == href.size() ? address : address + '#';
}

std::string smallnet_link_address(App& app, int view, const std::string& href)
{
    // A link that is already a small-net address skips resolution, and an empty result means that
    // the link doesn't resolve, so it is returned as written.
    const std::string resolved =
        is_smallnet_url(href) ? "" : resolve_smallnet_url(link_base_url(app, view), href);
    return resolved.empty() ? href : resolved;
}

std::string link_base_url(App& app, int view)
{
    const std::string& path = path_of(app, view_pane(app, view));
    // A view without a path falls back on the base shared by the whole app. A path that is no
    // small-net address gives an empty base instead.
    if (path.empty())
        return app.link_base;
    return is_smallnet_url(path) ? path : std::string();
}

bool is_inapp_doc_href(App&, const std::string& href)
{
    return !href.empty() && !starts_with_any(href, {"#", "mailto:"}) && !contains(href, "://") &&
           !is_in_app_remote_url(href);
}

}  // namespace quorvel::app
