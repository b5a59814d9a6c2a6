#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/node_building.h"
#include "document/tree_walk.h"
#include "foundation/text.h"
#include "layout/blocks/blocks.h"
#include "layout/engine/caches.h"
#include "layout/text/composed_text.h"
#include "layout/text/paragraph.h"

namespace quorvel::flow {
namespace {

constexpr std::string_view kSeparator = "  ·  ";
constexpr std::string_view kLabelPrefix = "  ·  #";
constexpr std::string_view kAboutPrefix = "about:";

constexpr double kThreadHeaderGap = 8;
constexpr double kMessagePadding = 6;
constexpr double kMessageBarGap = 10;
constexpr double kMessageHeaderGap = 4;
constexpr double kMinMessageWidth = 48;
constexpr int kMaxReplySteps = 24;
constexpr int kMaxReplyIndent = 8;
constexpr std::size_t kMostRepliesKept = 4096;

constexpr double kMaxKeyColumnShare = 0.25;

/// The spans of a message that may hold links for the fields of its header.
enum MessageField : std::size_t { kAuthorField, kDateField, kParentField };

ComposedText titled_header(const NodeView& thread, const NodeView& title)
{
    ComposedText text(title.id);
    for (std::size_t index = 0; index < title.spans.size(); ++index) {
        InlineSpan span = title.spans[index];
        if (span.kind == InlineKind::Text)
            span.kind = InlineKind::Strong;
        text.add(std::move(span), {.span = index});
    }
    if (!thread.label().empty())
        text.add_words(kLabelPrefix + thread.label(), InlineKind::Strong);
    return text;
}

ComposedText untitled_header(const NodeView& thread)
{
    std::string words = thread.summary().empty() ? "Thread" : thread.summary().str();
    if (!thread.label().empty())
        words += kLabelPrefix + thread.label();
    ComposedText text(thread.id);
    text.add({.kind = InlineKind::Strong, .text = std::move(words)}, {.span = 0});
    return text;
}

double layout_thread_header(Pass& pass, const NodeView& thread, NodeId title, Column column, double y)
{
    if (title == kNoNode && thread.summary().empty() && thread.label().empty())
        return y;
    const double top = y + pass.space_before(BlockRole::Thread);
    const ComposedText text =
        title == kNoNode ? untitled_header(thread) : titled_header(thread, pass.doc.get(title));
    const double bottom = text.lay_out(pass, BlockRole::Thread, column, top);
    const std::size_t title_box = pass.out->boxes.size();
    if (title != kNoNode)
        pass.add_box(title, column, top, bottom);
    pass.add_role_band(BlockRole::Thread, thread.id, column, top, bottom);
    // The title is the first block of the thread, where what lies in a thread stepped over is placed.
    if (title != kNoNode)
        note_placed_block(pass, title, column, {y, y, bottom + kThreadHeaderGap, title_box});
    return bottom + kThreadHeaderGap;
}

/// The message that this one answers, or `kNoNode`. Of two with one label, the older is meant.
NodeId answered_message(Pass& pass, const NodeView& message)
{
    std::string_view label = message.alt();
    if (label.empty() || label.starts_with(kAboutPrefix))
        return kNoNode;
    MessageLabelIndex& messages = pass.caches.message_labels;
    if (!pass.memo.message_labels_read) {
        messages.catch_up(pass.doc);
        pass.memo.message_labels_read = true;
    }
    consume_prefix(label, "#");
    return messages.find(pass.doc, label);
}

/// How many messages follow one another from the one that `message` answers, each answering the next, up to
/// the most counted. Those of the messages met on the way are kept for the pass: a message counts one step
/// more than the one it answers, so the replies to one another in a band follow the chain once between them.
int reply_steps(Pass& pass, const NodeView& message)
{
    std::unordered_map<NodeId, int>& known = pass.memo.reply_steps;
    if (const auto found = known.find(message.id); found != known.end())
        return found->second;
    // A band needs the counts of few messages: a layout of a whole long thread keeps no more than these.
    if (known.size() > kMostRepliesKept)
        known.clear();
    std::vector<NodeId> chain = {message.id};
    int steps = 0;
    for (NodeId at = message.id;;) {
        if (chain.size() > static_cast<std::size_t>(kMaxReplySteps)) {
            // So many steps that the count stops, though the messages after the first may count fewer.
            known.emplace(message.id, kMaxReplySteps);
            return kMaxReplySteps;
        }
        const NodeId answered = answered_message(pass, pass.doc.get(at));
        if (answered == kNoNode)
            break;
        if (const auto found = known.find(answered); found != known.end()) {
            steps = std::min(found->second + 1, kMaxReplySteps);
            break;
        }
        chain.push_back(answered);
        at = answered;
    }
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        known.emplace(*at, steps);
        if (std::next(at) != chain.rend())
            steps = std::min(steps + 1, kMaxReplySteps);
    }
    return known.at(message.id);
}

/// 0 for an opening message and for the direct answers to it.
int reply_depth(Pass& pass, const NodeView& message)
{
    return std::max(reply_steps(pass, message) - 1, 0);
}

bool is_shown_metadata(const InlineSpan& span)
{
    return span.role == InlineRole::Metadata && !span.text.empty();
}

/// A field of a message's header, with the link and date that the message keeps for it.
InlineSpan header_field(const NodeView& message, MessageField field, InlineSpan span)
{
    if (field >= message.spans.size() || is_shown_metadata(message.spans[field]))
        return span;
    const InlineSpan& kept = message.spans[field];
    span.set_datetime(kept.datetime());
    if (kept.kind == InlineKind::Link) {
        span.kind = InlineKind::Link;
        span.set_href(kept.href());
    }
    return span;
}

ComposedText message_header(const Pass& pass, const NodeView& message, int depth)
{
    const bool by_opener =
        depth > 0 && !pass.scope.thread_author.empty() && message.src() == pass.scope.thread_author;
    const auto author_color = pass.style(by_opener ? BlockRole::MessageOp : BlockRole::MessageAuthor).color;
    const auto meta_color = pass.style(BlockRole::MessageMeta).color;

    ComposedText text(message.id);
    const auto add = [&](InlineSpan span, std::size_t index) {
        if (!text.empty())
            text.add_words(std::string(kSeparator), InlineKind::Text, meta_color);
        span.role = InlineRole::Normal;
        const auto color = text.empty() ? author_color : meta_color;
        text.add(std::move(span), {.span = index, .color = color});
    };
    const auto add_field = [&](MessageField field, InlineKind kind, std::string words) {
        add(header_field(message, field, {.kind = kind, .text = std::move(words)}), field);
    };

    add_field(kAuthorField, InlineKind::Strong, message.src().empty() ? "(unknown)" : message.src().str());
    if (!message.summary().empty())
        add_field(kDateField, InlineKind::Text, message.summary());
    for (std::size_t index = 0; index < message.spans.size(); ++index) {
        if (is_shown_metadata(message.spans[index]))
            add(message.spans[index], index);
    }
    if (!message.alt().empty()) {
        const auto subject = strip_prefix(message.alt(), kAboutPrefix);
        add_field(kParentField, InlineKind::Em, subject ? concat({"re ", *subject}) : "parent");
    }
    return text;
}

std::string footnote_marker(const NodeView& footnote)
{
    return all_digits(footnote.label()) ? footnote.label() + "." : footnote.label().str();
}

/// Brings the widths of the keys of the notes that `holder` holds up to the document, from the nodes that
/// changed since they were last seen: a note is one of them while its parent is `holder`, and a letter
/// elsewhere leaves them all as they were.
void count_key_widths(const Document& doc, NodeId holder, KeptKeyWidth& kept, const Font& font,
                      LayoutWork& work)
{
    const auto count = [&](NodeView node, int by) {
        if (node.id == kNoNode || node.kind != NodeKind::Footnote || node.parent != holder)
            return;
        ++work.footnote_keys_measured;
        const auto width = static_cast<double>(font.measure(footnote_marker(node)));
        if ((kept.widths[width] += static_cast<std::size_t>(by)) == 0)
            kept.widths.erase(width);
    };
    const NodeTable& now = doc.nodes;
    const NodeTable& then = kept.seen.table;
    now.differences(then, [&](std::size_t index) {
        if (index < then.size())
            count(then[index], -1);
        if (index < now.size())
            count(now[index], 1);
        return true;
    });
    kept.seen.table = now;
}

/// The width of the widest key among a footnote and its siblings, measured again only where one of them
/// changed since the last layout: a document may hold very many notes.
double shared_key_width(Pass& pass, const NodeView& footnote, const Font& font)
{
    const auto [entry, is_new] = pass.memo.footnote_key_widths.try_emplace(footnote.parent);
    if (is_new) {
        // Few blocks hold notes; what is kept for them holds the nodes of their document as last seen.
        constexpr std::size_t kHoldersKept = 16;
        const std::pair holder{pass.request.view, footnote.parent};
        if (pass.caches.footnote_key_widths.size() >= kHoldersKept &&
            !pass.caches.footnote_key_widths.contains(holder))
            pass.caches.footnote_key_widths.clear();
        KeptKeyWidth& kept = pass.caches.footnote_key_widths[holder];
        const auto probe = static_cast<double>(font.measure("0123456789."));
        if (kept.font != &font || kept.probe != probe)
            kept = {.font = &font, .probe = probe};
        count_key_widths(pass.doc, footnote.parent, kept, font, pass.caches.work);
        entry->second = kept.widths.empty() ? 0 : kept.widths.rbegin()->first;
    }
    return std::max(entry->second, static_cast<double>(font.measure(footnote_marker(footnote))));
}

double layout_footnote_body(Pass& pass, const NodeView& footnote, Column column, double y)
{
    for (NodeId id : footnote.children) {
        const NodeView child = pass.doc.get(id);
        if (child.kind != NodeKind::Paragraph) {
            y = layout_node(pass, id, column, y);
            continue;
        }
        if (id != footnote.children.front())
            y += pass.space_after(BlockRole::Footnote);
        y = pass.add_box(id, column, y, layout_role_text(pass, child, BlockRole::Footnote, column, y));
    }
    return y;
}

/// The baseline of the first line of some text, whether or not that line is in view.
std::optional<double> first_baseline(std::span<const PositionedGlyph> glyphs,
                                     std::span<const LineStart> starts,
                                     std::span<const std::shared_ptr<const KeptLineStarts>> kept)
{
    std::optional<double> baseline;
    const auto lower = [&](double y) { baseline = std::min(baseline.value_or(y), y); };
    const auto text =
        std::ranges::find_if(glyphs, [](const PositionedGlyph& glyph) { return glyph.node != kNoNode; });
    if (text != glyphs.end())
        baseline = text->y;
    if (!starts.empty())
        lower(starts.front().y);
    // The first of a paragraph's lines kept apart is its highest.
    for (const auto& lines : kept)
        lower((*lines)[0].y);
    return baseline;
}

}  // namespace

double layout_thread(Pass& pass, const NodeView& node, Column column, double y)
{
    const NodeId title = thread_title(pass.doc, node.id);
    const double body_top = layout_thread_header(pass, node, title, column, y);
    const ScopeGuard guard(pass);
    pass.scope.thread_author = pass.doc.get(first_child_of_kind(pass.doc, node.id, NodeKind::Message)).src();
    const double bottom = layout_children_sequential(
        pass, std::span(node.children).subspan(title == kNoNode ? 0 : 1), column, body_top);
    return pass.add_box(node.id, column, y, bottom + pass.space_after(BlockRole::Thread));
}

double layout_message(Pass& pass, const NodeView& node, Column column, double y)
{
    constexpr BlockRole role = BlockRole::Message;
    const double top = y + pass.space_before(role);
    const int depth = reply_depth(pass, node);
    const Column band = column.indented(pass.indent(role) * std::min(depth, kMaxReplyIndent));
    Column text = band.indented(kBarWidth + kMessageBarGap);
    text.width -= pass.scaled(kMessagePadding);
    if (text.width < kMinMessageWidth)
        text = column.indented(kNarrowIndent);

    y = message_header(pass, node, depth).lay_out(pass, role, text, top + pass.scaled(kMessagePadding));
    const std::size_t outer_floats = pass.floats.size();
    y = pass.floats.contain(outer_floats,
                            layout_children_sequential(pass, node.children, text, y + kMessageHeaderGap));

    const BlockRole shade = depth % 2 == 0 ? role : BlockRole::MessageAlt;
    pass.out->message_bands.push_back(role_box(box_between(node.id, band, top, y), shade));
    pass.out->message_bars.push_back(box_between(node.id, {band.x, kBarWidth}, top, y));
    return pass.add_box(node.id, band, top, y + pass.space_after(role));
}

double footnote_key_room(Pass& pass, const NodeView& footnote)
{
    const Font& font = pass.font(BlockRole::Footnote);
    return shared_key_width(pass, footnote, font) + font.glyph(' ').advance_px();
}

double layout_footnote(Pass& pass, const NodeView& node, Column column, double y)
{
    constexpr BlockRole role = BlockRole::Footnote;
    const Font& font = pass.font(role);
    const double text_top = y + pass.space_before(role);
    const double key_room = footnote_key_room(pass, node);
    const double key_column =
        std::max(std::min(key_room, kMaxKeyColumnShare * column.width), pass.indent(role));

    LayoutResult& out = *pass.out;
    const std::size_t first_glyph = out.glyphs.size();
    const std::size_t first_start = out.line_starts.size();
    const std::size_t first_kept = out.kept_line_starts.size();
    const double bottom = node.children.empty()
                              ? text_top + font.height()
                              : layout_footnote_body(pass, node, column.indented(key_column), text_top);
    const double baseline =
        first_baseline(added_since(out.glyphs, first_glyph), added_since(out.line_starts, first_start),
                       added_since(out.kept_line_starts, first_kept))
            .value_or(text_top + font.ascender());
    const MarkerStyle key{pass.style(role).font, InlineKind::FootnoteRef,
                          pass.color(role, InlineKind::FootnoteRef)};
    place_marker(pass, footnote_marker(node), key, column.x, baseline);
    return pass.add_box(node.id, column, y, bottom + pass.space_after(role));
}

}  // namespace quorvel::flow
