#pragma once

#include <string_view>

#include "import/html/import_options.h"
#include "import/html/look_ahead.h"
#include "import/html/related_blocks.h"
#include "import/html/tag_walk.h"

namespace quorvel {

/// What becomes of an element of a page.
enum class Treatment {
    Open,
    Drop,
    Fold,          ///< It becomes a collapsed region of page chrome.
    NameLink,      ///< It is dropped, but its text may stand for a link that shows none.
    FlattenTable,  ///< It is a table that only arranges the page.
};

struct Verdict {
    Treatment treatment = Treatment::Open;
    std::string_view label;  ///< Of a region to fold.
};

/// Tells the content of a page from its furniture. It must be asked in the order of the text.
class PageCleanup {
public:
    PageCleanup(std::string_view html, const HtmlOptions& options, LookAhead& look_ahead)
        : options_(options), look_ahead_(look_ahead), related_(html)
    {
    }

    /// Judges an element that has content. One that is hinted to be content is never taken for chrome.
    Verdict judge(const TagRef& tag, HtmlHintKind hint);

    /// Whether a table only lays out what it holds, so that its cells are to be read as blocks.
    bool is_layout_table(const TagRef& tag);

private:
    std::string_view own_role(const TagRef& tag, HtmlHintKind hint) const;
    std::string_view region_label(const TagRef& tag, HtmlHintKind hint);
    bool is_related_block(const TagRef& tag);
    bool is_header_link(const TagRef& tag);

    const HtmlOptions& options_;
    LookAhead& look_ahead_;
    RelatedBlockFinder related_;
};

}  // namespace quorvel
