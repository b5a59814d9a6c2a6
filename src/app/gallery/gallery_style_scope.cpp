/*
 * Lends the layout engine and the renderer a grid style held in the scope itself, so the
 * destructor must point both back at the app's style before that copy dies.
 */
#include "app/gallery/gallery_style_scope.h"

#include <iterator>

#include "app/gallery/gallery_view.h"
#include "app/shell/app.h"

namespace quorvel::app {
namespace {

bool shows_grid(Pane& pane)
{
    const GalleryView* gallery = pane_gallery(pane);
    return gallery && (gallery->current < 0 || gallery->current >= std::ssize(gallery->items));
}

void use_style(App& app, const DocStyle& style)
{
    app.layout.set_style(&style);
    app.renderer.set_style(&style);
}

}  // namespace

GalleryStyleScope::GalleryStyleScope(App& app, Pane& pane) : app_(app)
{
    if (shows_grid(pane))
        use_style(app, style_.emplace(gallery_view_style(app.style)));
}

GalleryStyleScope::~GalleryStyleScope()
{
    // Empty when no grid was shown, and then nothing was lent.
    if (style_)
        use_style(app_, app_.style);
}

}  // namespace quorvel::app
