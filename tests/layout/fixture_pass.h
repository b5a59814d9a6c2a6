#pragma once

#include "layout/engine/caches.h"
#include "layout/engine/pass.h"
#include "layout/layout_engine.h"
#include "style/doc_style.h"

namespace quorvel {

/// A pass of an engine over a document, for the parts of a layout that are tried alone.
struct FixturePass {
    FixturePass(const Document& doc, const LayoutEngine& engine, FontSet& fonts)
        : pass{.doc = doc,
               .request = asked,
               .settings = engine.settings,
               .fonts = fonts,
               .images = nullptr,
               .caches = caches,
               .base_style = default_style(),
               .text_column = {},
               .out = nullptr,
               .scope = {.style = &default_style()}}
    {
    }

    flow::Caches caches;
    LayoutRequest asked{.width = 600};
    flow::Pass pass;
};

}  // namespace quorvel
