/*
 * Turns the text of a page into styled runs inside document blocks. Raw text is decoded and
 * squeezed in `text`, given the marks, link and time open at that moment in `emit`, and joined to
 * the run before it or added after it in `push_text`. Where it lands follows from the open frames:
 * the innermost text block if there is one, else the open paragraph, which `ensure_target` makes
 * when first needed. A paragraph stays open across calls until `finish_paragraph` hands it to
 * `finalize` for trimming. Links form a stack, so `open_link` and `close_link` must come in pairs.
 */
#include <algorithm>
#include <ranges>
#include <utility>

#include "document/kinds.h"
#include "document/node_building.h"
#include "foundation/html_entities.h"
#include "foundation/resolve_url.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "import/html/block_builder.h"

namespace quorvel {
namespace {

/// Whether each run of white space in the text is a single blank already.
bool spaces_are_squeezed(std::string_view text)
{
    bool after_space = false;
    for (const char c : text) {
        const bool space = is_html_space(c);
        // A lone tab or newline fails as well, since it still has to become a blank: "a b" passes,
        // "a\nb" does not.
        if (space && (after_space || c != ' '))
            return false;
        after_space = space;
    }
    return true;
}

/// Writes the text with each run of white space as one blank, also at the ends.
void squeeze_spaces_into(std::string& out, std::string_view text)
{
    // The result is never longer than the text, so one resize makes room for every write by index.
    // The five bytes of " a  b" come out as the four of " a b".
    out.resize(text.size());
    std::size_t length = 0;
    bool after_space = false;
    for (const char c : text) {
        const bool space = is_html_space(c);
        if (!space || !after_space)
            out[length++] = space ? ' ' : c;
        after_space = space;
    }
    out.resize(length);
}

/// Whether the block ends in something other than these bytes, as most blocks end in a word.
bool ends_otherwise(const InlineSpans& spans, std::string_view bytes)
{
    return !spans.empty() && !spans.back().text.empty() && !contains(bytes, spans.back().text.back());
}

/// Removes these bytes from the end of a block, along with the runs that hold nothing else.
void trim_end(InlineSpans& spans, std::string_view bytes)
{
    if (ends_otherwise(spans, bytes))
        return;
    // Whole runs go first, so the run that is then cut still holds a byte to keep: "word "
    // followed by " " leaves the single run "word".
    while (!spans.empty() && is_blank(spans.back().text, bytes))
        spans.pop_back();
    if (!spans.empty())
        spans.back().text.resize(trimmed_right(spans.back().text, bytes).size());
}

// Only the first mark goes, with the blanks behind it: ">  hi" becomes "hi", and ">> a" becomes ">
// a", still one quote.
void turn_into_quote_if_marked(Node& block)
{
    if (block.kind != NodeKind::Paragraph || block.spans.empty())
        return;
    InlineSpan& first = block.spans.front();
    if (first.kind == InlineKind::Text && first.text.starts_with('>')) {
        block.kind = NodeKind::Quote;
        first.text.erase(0, first.text.find_first_not_of(' ', 1));
    }
}

InlineKind kind_for(Marks marks)
{
    // The order decides which mark becomes the kind when several are open: strong and em together
    // give Strong, and em stays behind in the marks.
    for (const InlineKind kind : {InlineKind::Strong, InlineKind::Em, InlineKind::Strike})
        if ((marks & implied_mark(kind)) != 0)
            return kind;
    return InlineKind::Text;
}

// `push_text` joins two runs on this answer and keeps only the first one's properties, so a
// property not compared here would be lost from the second.
bool same_style(const InlineSpan& a, const InlineSpan& b)
{
    return a.kind == b.kind && a.marks == b.marks && a.href() == b.href() && a.rel() == b.rel() &&
           a.datetime() == b.datetime();
}

/// The fragment alone if the address names a place on the page, else all of it.
std::string_view local_form(std::string_view address, std::string_view page)
{
    // With the page "p/a", "p/a#b" becomes "#b". "p/ab#c" leaves "b#c", which does not start with
    // '#', so that address stays whole.
    const auto rest = strip_prefix(address, without_fragment(page));
    return rest && rest->starts_with('#') ? *rest : address;
}

}  // namespace

void Builder::text(std::string_view raw)
{
    // Between blocks there is only the white space that lays out their source, and no block to take it.
    if (target() == kNoNode && !is_preformatted() && std::ranges::all_of(raw, is_html_space))
        return;
    // Most texts hold no reference, and each goes where the one before it went, which has room for it.
    std::string decoded;
    // Decoding comes before squeezing, so white space written as a reference is squeezed too.
    // `decoded` is declared outside the expression because `source` may be a view of it until the
    // end of the call.
    const std::string_view source =
        contains(raw, '&') ? std::string_view(decoded = html_decode_entities(raw)) : raw;
    const bool preformatted = is_preformatted();
    // Most text is written with single blanks, and is shown as it stands.
    const bool as_written = preformatted || spaces_are_squeezed(source);
    if (!as_written)
        squeeze_spaces_into(text_buffer_, source);

    std::string_view shown = as_written ? source : std::string_view(text_buffer_);
    // One newline at the start of preformatted text is dropped: "\ncode" shows "code". The flag
    // stays set until a text leaves something to show.
    if (preformatted && skip_newline_) {
        consume_prefix(shown, "\n");
        skip_newline_ = shown.empty();
    } else if (!preformatted && shown.starts_with(' ')) {
        // Squeezing sees one text at a time, so a blank that meets the end of the previous text is
        // dropped here: after "a ", " b" adds only "b". A blank at the start of a block or line
        // goes too.
        const char before = last_char(target());
        if (before == '\0' || before == ' ' || before == '\n')
            shown.remove_prefix(1);
    }
    emit(shown);
}

void Builder::open_link(std::string_view address, std::string_view rel)
{
    const std::string resolved = resolve_url(options_.base_url, address);
    const std::string& page = options_.page_url.empty() ? options_.base_url : options_.page_url;
    // Holds indexes into `links_`, taken before the entry is added. A link without an address gets
    // none, so text within it belongs to the nearest link around it that has one.
    if (!resolved.empty())
        addressed_links_.push_back(links_.size());
    links_.push_back({.href = options_.keep_anchors ? local_form(resolved, page) : resolved, .rel = rel});
}

void Builder::label_link(std::string_view label)
{
    if (!links_.empty() && !links_.back().href.empty())
        append_separated(links_.back().label, " ", label);
}

void Builder::close_link()
{
    if (links_.empty())
        return;
    // A link that showed no text shows its label instead. This has to come before the pops, as
    // `emit` takes the address from the link still open.
    if (!links_.back().visible_text)
        emit(links_.back().label);
    // Matches the test in `open_link`: `local_form` never empties an address that was not empty,
    // so both stacks shrink together.
    if (!links_.back().href.empty())
        addressed_links_.pop_back();
    links_.pop_back();
}

void Builder::add_formula(std::string tex, bool display)
{
    // A display formula at top level gets a paragraph of its own: the first call ends the text
    // before it, the second keeps later text out. Elsewhere it joins the block around it.
    const bool stands_alone = display && at_top_level();
    if (stands_alone)
        finish_paragraph();
    doc_.append_span(ensure_target(), inline_math(std::move(tex), display));
    if (stands_alone)
        finish_paragraph();
}

NodeId Builder::text_frame_node() const
{
    // The innermost frame that is not inline settles it. If it is no text block, a text block
    // further out does not count.
    for (const Frame& frame : std::views::reverse(frames_))
        if (frame.kind != FrameKind::Inline)
            return frame.kind == FrameKind::TextBlock ? frame.node : kNoNode;
    return kNoNode;
}

NodeId Builder::target() const
{
    const NodeId text_block = text_frame_node();
    return text_block != kNoNode ? text_of_block(text_block) : paragraph_;
}

NodeId Builder::text_of_block(NodeId block) const
{
    // Only a rule gives a cell blocks of its own; nested lists and tables become its lines.
    const NodeView node = doc_.get(block);
    if (node.kind != NodeKind::Cell || node.children.empty())
        return block;
    // After a child that is no paragraph, such as a rule, the answer is no node, and
    // `ensure_target` then starts a new paragraph behind it.
    const NodeId last = node.children.back();
    return doc_.get(last).kind == NodeKind::Paragraph ? last : kNoNode;
}

NodeId Builder::ensure_target()
{
    if (const NodeId existing = target(); existing != kNoNode)
        return existing;
    // Reached only for a cell whose last child takes no text, since `target` answers for other
    // text blocks.
    if (const NodeId cell = text_frame_node(); cell != kNoNode)
        return doc_.create(NodeKind::Paragraph, cell);

    const NodeKind around = doc_.get(container()).kind;
    // A table or row takes no text directly; `emit` drops the run when it gets no node.
    if (around == NodeKind::Table || around == NodeKind::Row)
        return kNoNode;
    paragraph_ = create_block(around == NodeKind::List ? NodeKind::ListItem : NodeKind::Paragraph);
    take_pending_id(paragraph_);
    return paragraph_;
}

bool Builder::is_preformatted() const
{
    // An inline frame can turn preformatting on but not end the search; the first block frame met
    // does, whatever its flag.
    for (const Frame& frame : std::views::reverse(frames_))
        if (frame.preformatted || frame.kind != FrameKind::Inline)
            return frame.preformatted;
    return false;
}

char Builder::last_char(NodeId node) const
{
    for (const InlineSpan& span : std::views::reverse(doc_.get(node).spans))
        if (!span.text.empty())
            return span.text.back();
    return '\0';
}

Marks Builder::open_marks() const
{
    return (strong_depth_ > 0 ? kMarkStrong : 0) | (em_depth_ > 0 ? kMarkEm : 0) |
           (strike_depth_ > 0 ? kMarkStrike : 0);
}

void Builder::emit(std::string_view text)
{
    // Empty text must not reach `ensure_target`, which would create an empty block for it.
    const NodeId node = text.empty() ? kNoNode : ensure_target();
    if (node == kNoNode)
        return;

    InlineSpan run{.text = std::string(text)};
    if (!is_preformatted()) {
        run.marks = open_marks();
        run.kind = code_depth_ > 0 ? InlineKind::Code : kind_for(run.marks);
    }
    if (!addressed_links_.empty()) {
        LinkEntry& link = links_[addressed_links_.back()];
        link.visible_text = link.visible_text || !is_blank(text);
        run.kind = InlineKind::Link;
        run.set_href(link.href);
        run.set_rel(link.rel);
    }
    if (run.rel().empty() && !times_.empty())
        run.set_rel(times_.back().rel);
    // Waits until the kind is settled. Strong text in a link ends up as kind Link, and clearing
    // the mark while the kind was still Strong would lose it.
    run.marks &= ~implied_mark(run.kind);
    push_text(node, std::move(run));
}

void Builder::push_text(NodeId node, InlineSpan&& run)
{
    // Set here and not in `emit`, so that the line breaks from `add_break` carry the time too.
    if (!times_.empty())
        run.set_datetime(times_.back().datetime);

    InlineSpans& spans = doc_.edit(node).spans;
    if (!spans.empty() && same_style(spans.back(), run))
        spans.back().text += run.text;
    else
        spans.push_back(std::move(run));
}

void Builder::add_break()
{
    const NodeId node = target();
    const char before = last_char(node);
    if (before == '\0' || before == '\n' || is_right_after_bullet(node))
        return;
    // Blanks before a break would trail on their line: "a " becomes "a\n". `text` drops the blank
    // that follows.
    trim_end(doc_.edit(node).spans, " ");
    push_text(node, {.text = "\n"});
}

bool Builder::is_right_after_bullet(NodeId node) const
{
    const std::size_t item = bullet_end_.item_frames;
    // The zero test must come before `item - 1`, and the size test before the frame is read, as
    // the item may have closed.
    if (node != bullet_end_.node || item == 0 || frames_.size() < item || frames_[item - 1].tag != "li")
        return false;
    const InlineSpansView spans = doc_.get(node).spans;
    // Any text since the bullet shows up as another run or a longer last one. `add_break` asks
    // only after finding a last character, so there is a last run to read.
    return spans.size() == bullet_end_.runs && spans.back().text.size() == bullet_end_.bytes;
}

void Builder::add_written_break()
{
    if (is_preformatted())
        emit("\n");
    else if (text_frame_node() == kNoNode && last_char(paragraph_) == '\n')
        finish_paragraph();
    else
        add_break();
}

void Builder::block_boundary()
{
    const NodeId text_block = text_frame_node();
    if (text_block == kNoNode)
        finish_paragraph();
    else if (doc_.get(text_block).kind == NodeKind::Metadata)
        text(" ");
    else
        add_break();
}

void Builder::finish_paragraph()
{
    // The member is cleared as the node is handed over, so the next text opens a new paragraph and
    // a second call does nothing.
    if (paragraph_ != kNoNode)
        finalize(std::exchange(paragraph_, kNoNode));
}

void Builder::finalize(NodeId node)
{
    // Most blocks are finished as they stand, and are not written again.
    const InlineSpans& finished = doc_.get(node).runs_kept();
    // All three must hold to skip the edit: nothing to trim, no spare capacity to give back, and
    // no quote mark to look for.
    if (ends_otherwise(finished, kHtmlSpaces) && finished.capacity() == finished.size() &&
        !options_.gt_quotes)
        return;
    Node& block = doc_.edit(node);
    // Trimming comes first, because the runs it removes leave capacity to release, and a block it
    // empties is then passed over by the quote check.
    trim_end(block.spans, kHtmlSpaces);
    // Runs come one at a time, as children do (`fit_children`).
    block.spans.shrink_to_fit();
    if (options_.gt_quotes)
        turn_into_quote_if_marked(block);
}

}  // namespace quorvel
