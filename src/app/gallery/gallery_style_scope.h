#pragma once

#include <optional>

#include "style/doc_style.h"

namespace quorvel::app {

struct App;
struct Pane;

/// While it lives, the layout engine and the renderer use the gallery's style, if the view shows a grid.
class GalleryStyleScope {
public:
    GalleryStyleScope(App& app, Pane& pane);
    GalleryStyleScope(const GalleryStyleScope&) = delete;
    GalleryStyleScope& operator=(const GalleryStyleScope&) = delete;
    ~GalleryStyleScope();

private:
    App& app_;
    std::optional<DocStyle> style_;
};

}  // namespace quorvel::app
