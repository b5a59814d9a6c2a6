#pragma once

#include "document/document.h"
#include "services/discovery/site_tree.h"

namespace quorvel {

/// A site's pages as a page: the count and the sitemaps read, the recently changed pages, and each
/// folder as a section that lists its pages.
Document site_tree_document(const SiteTree& tree);

}  // namespace quorvel
