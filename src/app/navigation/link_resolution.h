#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/anchor_index.h"
#include "document/caret.h"

namespace quorvel::app {

struct App;

enum class LinkKind : std::uint8_t {
    None,
    Anchor,    ///< A place in the same document.
    Local,     ///< A file, an installed page or a stored revision.
    Remote,    ///< An address of one of the protocols or services.
    External,  ///< Anything else.
};

/// What following a link means.
struct LinkTarget {
    LinkKind kind = LinkKind::None;
    std::string address{};   ///< Of an external link, just as it is written.
    std::string fragment{};  ///< Of a local link, with its "#".
    Caret caret{};           ///< Of an anchor.
};

/// The place in a document that a link within its page names: an anchor, or a passage that the link quotes.
std::optional<Caret> place_in_page(const Document& doc, std::string_view href,
                                   AnchorIndex* anchors = nullptr);

/// Resolves a link as it is written in the view's page.
LinkTarget resolve_link(App& app, int view, const std::string& href);

/// The address of the document that a link names from `base`; empty when it names none.
std::string resolve_doc_href(App& app, const std::string& href, const std::string& base);

/// A link made absolute if the view shows a small-net page, and otherwise as it is.
std::string smallnet_link_address(App& app, int view, const std::string& href);

/// What the small-net references of the view's page resolve against.
std::string link_base_url(App& app, int view);

/// Whether a link names a document that the program opens itself.
bool is_inapp_doc_href(App& app, const std::string& href);

}  // namespace quorvel::app
