#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/engine/pass.h"

namespace quorvel::flow {

/// A paragraph put together from runs of a node and words of the layout's own. The glyphs of the former
/// keep their place in the node; those of the latter belong to no node, so that no caret lands on them.
class ComposedText {
public:
    /// Where a run comes from, and a colour that overrides the style's.
    struct Origin {
        std::optional<std::size_t> span{};
        std::size_t offset = 0;  ///< Of the run's first character in that span.
        std::optional<Rgba> color{};
    };

    explicit ComposedText(NodeId node) : node_(node) {}

    void add(InlineSpan span, Origin origin);
    void add_own_spans(const NodeView& node);
    void add_words(std::string text, InlineKind kind = InlineKind::Text, std::optional<Rgba> color = {});

    bool empty() const { return spans_.empty(); }

    double lay_out(Pass& pass, BlockRole role, Column column, double y) const;

private:
    void trace_back(PositionedGlyph& glyph) const;
    void trace_back(LineStart& start) const;

    NodeId node_;
    std::vector<InlineSpan> spans_;
    std::vector<Origin> origins_;
};

/// Words that end a text, and fold or unfold a node when clicked.
struct Cue {
    std::string_view text;
    NodeId folds = kNoNode;
};

/// Lays out a node's text with a cue after it.
double layout_cued_text(Pass& pass, const NodeView& node, BlockRole role, Cue cue, Column column, double y);

/// How the bullet, number or key before a block is drawn.
struct MarkerStyle {
    FontRole font{};
    InlineKind kind = InlineKind::Text;
    Rgba color{};
};

/// Sets a marker on a baseline, and answers where it ends.
double place_marker(Pass& pass, std::string_view text, MarkerStyle style, double x, double baseline);

}  // namespace quorvel::flow
