#pragma once

#include <string_view>
#include <vector>

#include "import/html/element_list.h"
#include "import/html/import_options.h"
#include "import/html/site_sheets.h"

namespace quorvel {

/// The rules of a site matched against one page. The page's text and the site must outlive it.
struct PageHints {
    std::string_view html;
    std::vector<HtmlElem> elems;
    /// For each element, the first rule other than a main rule that matches it, or null.
    std::vector<const HintRule*> rule_of;
    /// The outermost elements that a main rule matches, in document order.
    std::vector<ElemIndex> mains;
};

PageHints bind_site_hints(const SiteHints& site, std::string_view html);

/// Sets the hooks through which an import follows the hints, which must outlive the options. The bodies of
/// messages are imported with the options as they are now.
void attach_page_hints(HtmlOptions& options, const PageHints& hints);

/// Appends to `parent` the thread that an element holds, by that element's thread rule.
void build_thread(const PageHints& hints, ElemIndex container, Document& doc, NodeId parent,
                  const HtmlOptions& options);

}  // namespace quorvel
