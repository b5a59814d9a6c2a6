/*
 * Finds the picture that stands for an address. The address is first turned into a source address,
 * which is remembered, and the texture is then looked up afresh through the image cache. A web
 * source gives an icon declared for its host or else the site's favicon, a PDF gives its own
 * picture, and anything else gives null.
 */
#include "app/chrome_state/address_icons.h"

#include <string>

#include "app/shell/app.h"
#include "foundation/paths.h"
#include "foundation/site_address.h"
#include "foundation/text.h"
#include "hypertext/locator.h"
#include "services/address_mapping.h"
#include "typeset/images/remote_images.h"

namespace quorvel::app {
namespace {

SDL_Texture* picture_at(ImageCache& images, const std::string& source)
{
    return icon_texture(is_remote_image(source) ? images.get(source, "")
                                                : images.thumb(source, "", kIconThumbSize));
}

SDL_Texture* site_icon(App& app, std::string_view url)
{
    // The split is used without a test, so the address must contain "://"; `address_icon` calls
    // this only for web addresses.
    const auto [scheme, rest] = *split_once(url, "://");
    const std::string_view site = before_any(rest, "/?#");
    if (site.empty())
        return nullptr;

    if (const auto declared = app.host_icons.find(url_host(url)); declared != app.host_icons.end()) {
        for (const std::string& candidate : declared->second) {
            const Image* const image = app.images.get(candidate, "");
            // A declared icon that is still loading ends the search with null, so the favicon is
            // not asked for in the meantime; only missing or failed ones are passed over.
            if (image && (image->ok || image->pending))
                return icon_texture(image);
        }
    }
    return picture_at(app.images, concat({scheme, "://", site, "/favicon.ico"}));
}

}  // namespace

SDL_Texture* icon_texture(const Image* image)
{
    return image && image->ok ? image->texture : nullptr;
}

SDL_Texture* address_icon(App& app, std::string_view address)
{
    // The texture may come or go as pictures load, but where it would come from stays with the address.
    constexpr std::size_t kKeptSources = 1024;
    const std::string& url = remembered(app.chrome_caches.icon_sources, address, kKeptSources, [&] {
        const std::string page = parse_locator(address).page;
        return std::string(first_nonempty({web_url_for(page), page}));
    });
    if (is_web_url(url))
        return site_icon(app, url);
    return ends_with_ci(url, ".pdf") ? picture_at(app.images, url) : nullptr;
}

}  // namespace quorvel::app
