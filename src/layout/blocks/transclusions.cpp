#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "document/kinds.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "layout/blocks/blocks.h"
#include "layout/included_documents.h"
#include "layout/text/composed_text.h"

namespace quorvel::flow {
namespace {

constexpr double kHeaderGap = 4;
constexpr int kMaxOpeningBlocks = 8;

/// A run is cut down to an excerpt when it is more than this many times as long.
constexpr std::size_t kExcerptFactor = 3;
constexpr std::size_t kExcerptContextBytes = 40;

/// Adds the part of a run around the first place where it has the excerpt.
void add_excerpt(ComposedText& text, const InlineSpan& span, std::size_t index, std::string_view excerpt)
{
    const std::string_view whole = span.text;
    const std::size_t match = whole.find(excerpt);
    const std::size_t begin = utf8_floor(whole, match - std::min(match, kExcerptContextBytes));
    const std::size_t end = utf8_floor(whole, match + excerpt.size() + kExcerptContextBytes);
    InlineSpan window = span;
    window.text = whole.substr(begin, end - begin);
    if (begin > 0)
        text.add_words(std::string(kEllipsis));
    text.add(std::move(window), {.span = index, .offset = utf8_char_index(whole, begin)});
    if (end < whole.size())
        text.add_words(std::string(kEllipsis));
}

/// Adds the runs of a block: those that have the excerpt if any does, else all.
void add_passage(ComposedText& text, NodeView source, std::string_view excerpt)
{
    const auto has_excerpt = [&](const InlineSpan& span) { return contains(span.text, excerpt); };
    if (excerpt.empty() || std::ranges::none_of(source.spans, has_excerpt))
        return text.add_own_spans(source);
    for (std::size_t index = 0; index < source.spans.size(); ++index) {
        const InlineSpan& span = source.spans[index];
        if (!has_excerpt(span))
            continue;
        if (span.text.size() > kExcerptFactor * excerpt.size())
            add_excerpt(text, span, index, excerpt);
        else
            text.add(span, {.span = index});
    }
}

bool is_prose(NodeView node)
{
    return is_heading_kind(node.kind) || node.kind == NodeKind::Paragraph ||
           node.kind == NodeKind::ListItem || node.kind == NodeKind::Quote;
}

/// Adds the first few blocks of a kind as one run of text.
void add_blocks(ComposedText& text, const Document& doc, bool (*wanted)(NodeView))
{
    int blocks = 0;
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        if (!wanted(node))
            continue;
        if (!text.empty())
            text.add_words(" ");
        text.add_own_spans(node);
        if (++blocks == kMaxOpeningBlocks)
            break;
    }
}

/// Adds the first few blocks of prose of a document as one run of text; a document without any, such as a
/// plain text file, which is read into blocks of its lines as they stand, gives those.
void add_opening(ComposedText& text, const Document& doc)
{
    add_blocks(text, doc, is_prose);
    if (text.empty())
        add_blocks(text, doc, [](NodeView node) { return node.kind == NodeKind::CodeBlock; });
}

/// The text that a fragment names in a document: through the index kept with the view where `anchors` is
/// given, which answers as the walk does.
NodeView anchored_text(const Document& doc, std::string_view fragment, AnchorIndex* anchors = nullptr)
{
    if (fragment.empty())
        return doc.get(kNoNode);
    const NodeId target = anchors ? anchors->find_in(doc, fragment) : find_anchor_node(doc, fragment);
    return doc.get(transclude_text_node(doc, target));
}

ComposedText emphasised(NodeView include, std::string words)
{
    ComposedText text(include.id);
    text.add_words(std::move(words), InlineKind::Em);
    return text;
}

/// Text from this document stays that of its source, so that carets and selections reach it.
ComposedText local_body(Pass& pass, NodeView include, std::string_view fragment)
{
    const NodeView source = anchored_text(pass.doc, fragment, pass.request.anchors);
    ComposedText text(source.id);
    add_passage(text, source, include.summary());
    return text;
}

ComposedText external_body(Pass& pass, NodeView include, IncludeSource source)
{
    const auto [doc, anchors, pending] =
        included_document(std::filesystem::path(pass.request.base_path) / source.path);
    if (pending) {
        ++pass.unsettled;
        return emphasised(include, concat({"[waiting for file: ", source.path, "]"}));
    }
    if (!doc)
        return emphasised(include, concat({"[missing file: ", source.path, "]"}));
    ComposedText text(include.id);
    if (source.fragment.empty())
        add_opening(text, *doc);
    else
        add_passage(text, anchored_text(*doc, source.fragment, anchors), include.summary());
    return text;
}

ComposedText body_of(Pass& pass, NodeView include)
{
    const IncludeSource source = split_include_src(include.src());
    ComposedText text = source.path.empty() ? local_body(pass, include, source.fragment)
                                            : external_body(pass, include, source);
    return text.empty() ? emphasised(include, "[missing transclusion]") : text;
}

}  // namespace

double layout_include(Pass& pass, const NodeView& node, Column column, double y)
{
    constexpr BlockRole role = BlockRole::Transclusion;
    const double top = y + pass.space_before(role);
    const Column text = column.indented(kBarWidth + pass.indent(role));
    y = emphasised(node, "↗ " + (node.src().empty() ? "(no target)" : node.src().str()))
            .lay_out(pass, role, text, top);
    y = body_of(pass, node).lay_out(pass, role, text, y + kHeaderGap) + pass.space_after(role);
    pass.out->quote_bars.push_back(box_between(node.id, {column.x, kBarWidth}, top, y));
    return pass.add_box(node.id, column, top, y);
}

}  // namespace quorvel::flow
