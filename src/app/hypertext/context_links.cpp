/*
 * Resolves links of the Context window to absolute addresses and decides how following one is
 * carried out: a scroll inside the panel, an opening inside the program, or a hand-over to the
 * platform. Both the lookup and the following read app.context, so an answer holds for the
 * document the panel has at that moment. context_link_target does the resolving and
 * follow_context_link builds on it, adding the one case that has no address: an anchor in a
 * document without a base. An empty string means that there is no address.
 */
#include "app/hypertext/context_links.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/navigation/link_resolution.h"
#include "app/navigation/open_in_tab.h"
#include "app/shell/app.h"
#include "app/shell/panel_documents.h"
#include "app/shell/platform_hooks.h"
#include "app/shell/status_message.h"
#include "audio/media_addresses.h"
#include "document/gallery_items.h"
#include "document/links.h"
#include "foundation/paths.h"
#include "foundation/resolve_url.h"
#include "hypertext/locator.h"
#include "layout/caret_geometry.h"
#include "services/remote_addresses.h"
#include "services/smallnet/resolve_reference.h"
#include "typeset/images/remote_images.h"

namespace quorvel::app {
namespace {

constexpr float kAnchorMargin = 24;

bool has_scheme(std::string_view href)
{
    // A colon at index 1 does not count, so "C:/notes.txt" is left to be resolved as a path, while
    // "mailto:someone" has its colon at 6 and passes.
    if (href.empty() || !std::isalpha(static_cast<unsigned char>(href.front())))
        return false;
    const std::size_t colon = href.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return false;
    return std::all_of(href.begin() + 1, href.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

std::string resolve_relative(App& app, const std::string& href, std::string base)
{
    if (base.empty())
        return resolve_doc_href(app, href, {});
    // An empty result here means the next kind of base is tried, so the order matters: smallnet,
    // then other addresses with "://", then files.
    if (std::string resolved = resolve_smallnet_url(base, href); !resolved.empty())
        return resolved;
    if (base.find("://") != std::string::npos && !base.starts_with("file:"))
        return resolve_url(base, href);
    if (base.starts_with("file:"))
        base = file_url_path(base);
    return resolve_doc_href(app, href, base);
}

void scroll_to_anchor(App& app, const std::string& href)
{
    const ContextPanel& panel = app.context;
    const std::optional<Caret> place = jump_to_href(panel.doc, href);
    if (!place)
        return;
    const FontSet& fonts = panel.layout.fonts ? *panel.layout.fonts : app.fonts;
    scroll_context_caret_to(app, *place, kAnchorMargin, static_cast<double>(fonts.body_size()));
}

bool opens_inside(App& app, const std::string& address)
{
    return is_in_app_remote_url(address) || address.starts_with("file:") || is_image_address(address) ||
           is_playable_url(address) || is_inapp_doc_href(app, parse_locator(address).page);
}

}  // namespace

std::string context_link_target(App& app, const std::string& href)
{
    const std::string& base = app.context.base;
    if (href.empty())
        return {};
    if (href.starts_with('#')) {
        if (base.empty())
            return {};
        const bool web_like = base.find("://") != std::string::npos;
        return (web_like ? base.substr(0, base.find('#')) : base) + href;
    }
    if (is_in_app_remote_url(href) || href.starts_with("file:") || has_scheme(href))
        return href;
    return resolve_relative(app, href, base);
}

void follow_context_link(App& app, const std::string& href)
{
    // Without a base the call below would return an empty address and the link would be reported
    // as unknown, so the panel's own document is searched instead.
    if (href.starts_with('#') && app.context.base.empty()) {
        scroll_to_anchor(app, href);
        return;
    }
    const std::string address = context_link_target(app, href);
    if (address.empty()) {
        flash_status(app, "Link target unknown: " + href);
        return;
    }
    if (opens_inside(app, address)) {
        app.key_focus = KeyFocus::Document;
        open_address(app, address);
        return;
    }
    switch (open_external_url(address)) {
    case ExternalOpen::Opened: flash_status(app, "Opening " + address); break;
    case ExternalOpen::Refused:
        flash_status(app, "Only web and mail addresses open outside the program: " + address);
        break;
    case ExternalOpen::Failed: flash_status(app, "Could not open " + address); break;
    }
}

std::string context_page_address(App& app, bool& is_image)
{
    is_image = false;
    const ContextPanel& panel = app.context;
    if (!app.tool(WindowKind::Context).open)
        return {};
    // While a page is being fetched its address is given, even if an earlier document is still
    // held.
    if (panel.image_src.empty())
        return !panel.loading.empty() ? panel.loading : panel.has_doc ? panel.base : std::string{};
    // Set before the file is looked up, so a picture whose file is not found gives true together
    // with an empty address.
    is_image = true;
    if (is_remote_image(panel.image_src))
        return panel.image_src;
    const std::string file = app.images.resolve(panel.image_src, panel.image_base);
    if (file.empty())
        return {};
    // With an error code std::filesystem::absolute reports a failure here instead of throwing.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return error ? std::string{} : absolute.lexically_normal().string();
}

}  // namespace quorvel::app
