#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/text_queries.h"
#include "layout/paginator.h"
#include "markup/markup.h"
#include "seeded_steps.h"

namespace quorvel {

/// A view in pages of a document read from markup, in a column of 420 pixels, that lays out its long column
/// again after each seeded step, keeping what it can of the pages before.
class KeptPagesFixture : public SeededSteps {
protected:
    explicit KeptPagesFixture(const std::string& text)
    {
        doc = parse_markup(text);
        request.height_hints = nullptr;
        request.width = 420;
    }

    NodeId random_text_node()
    {
        std::vector<NodeId> nodes = text_nodes(doc, doc.root);
        std::erase_if(nodes, [&](NodeId id) { return doc.get(id).spans.empty(); });
        return nodes[pick(nodes.size())];
    }

    NodeId random_block()
    {
        const std::vector<NodeId> blocks(doc.get(doc.root).children.begin(),
                                         doc.get(doc.root).children.end());
        return blocks[pick(blocks.size())];
    }

    void type_into_text(std::string_view letters)
    {
        before_edit();
        Node& node = doc.edit(random_text_node());
        SpanText& text = node.spans[pick(node.spans.size())].text;
        text.insert(pick(text.size() + 1), letters);
    }

    /// The pages at the present height and columns.
    PageSpec spec() const
    {
        return {.page_height = page_height,
                .margin_top = 14,
                .margin_bottom = 14,
                .columns = columns,
                .column_pitch = request.width,
                .content_top = 0,
                .extents = glyph_extents(canvas.fonts())};
    }

    /// The column laid out and cut into `now`'s pages, kept from the pages before where it can be.
    LayoutResult lay_out_kept(const PageSpec& now, PageMap& map)
    {
        request.earlier = &last;
        request.pages = ColumnOfPages{.earlier_map = &last_map,
                                      .earlier_spec = &last_spec,
                                      .columns = columns,
                                      .column_pitch = request.width};
        return paginate(engine.layout(doc, request), now, map, &last);
    }

    /// Keeps the pages just laid out as those that the next layout keeps from.
    void keep(LayoutResult&& kept, PageMap&& map, const PageSpec& now)
    {
        last = std::move(kept);
        last_map = std::move(map);
        last_spec = now;
    }

    int columns = 1;
    double page_height = 311;
    LayoutResult last;
    PageMap last_map;
    PageSpec last_spec;
};

}  // namespace quorvel
