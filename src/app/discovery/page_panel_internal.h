#pragma once

#include <vector>

#include "document/document.h"

namespace quorvel::app {

struct App;

/// Makes the page panel's rows those of the focused page. Cheap when that has not changed.
void rebuild_page_rows(App& app);

/// The navigation, sidebar and related-links regions of a document, outermost only, in order.
std::vector<NodeId> panel_regions(const Document& doc);

}  // namespace quorvel::app
