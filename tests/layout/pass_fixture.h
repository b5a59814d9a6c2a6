#pragma once

#include "engine_fixture.h"
#include "layout/engine/caches.h"
#include "layout/engine/pass.h"
#include "style/doc_style.h"

namespace quorvel {

/// A pass of its own over the fixture's document, for the parts of a layout that take one.
class PassFixture : public EngineFixture {
protected:
    flow::Caches caches;
    LayoutRequest asked{.width = 600};
    flow::Pass pass{.doc = doc,
                    .request = asked,
                    .settings = engine.settings,
                    .fonts = canvas.fonts(),
                    .images = nullptr,
                    .caches = caches,
                    .base_style = default_style(),
                    .text_column = {},
                    .out = nullptr,
                    .scope = {.style = &default_style()}};
};

}  // namespace quorvel
