/*
 * Builds document blocks and inline text from HTML start and end tags that arrive one by one. A
 * tag name is mapped to a role, and the role decides whether a frame is pushed, a depth counter
 * changes or the running text is merely separated. The stack of frames, together with the open
 * boxes, determines where the next block or text goes. Anchors wait until a block can carry them,
 * and those that lose their place are mapped to the anchor that stands in for them. The finishing
 * call must come last, since it closes what is still open and redirects links.
 */
#include "import/html/block_builder.h"

#include <algorithm>
#include <array>
#include <ranges>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/kinds.h"
#include "document/spare_room.h"
#include "foundation/text.h"
#include "import/html/element_classes.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_names.h"
#include "import/html/tag_walk.h"

namespace quorvel {
namespace {

/// What an element is to the builder.
enum class Role : std::uint8_t {
    None,
    Link,
    Time,
    Emphasis,
    Strong,
    Code,
    Strike,
    Break,
    Image,
    Rule,
    // Separates text from what precedes it without opening a frame. Other block roles fall back to
    // this when they cannot open a block.
    Boundary,
    // Treated as a boundary unless the options keep the structure.
    Box,
    Floating,
    List,
    Item,
    DefinitionList,
    DefinitionPart,
    Metadata,
    Heading,
    TextBlock,
    Caption,
    Table,
    Column,
    RowGroup,
    Row,
    Cell,
};

std::unordered_map<std::string_view, Role> make_roles()
{
    std::unordered_map<std::string_view, Role> roles;
    const auto assign = [&](Role role, WordList names) {
        for (const std::string_view name : names)
            roles[name] = role;
    };
    // First, because some of these have a more particular role below.
    assign(Role::Boundary, kBlockTags);
    // From here on a name should stand in one list only, because a later assignment silently
    // replaces an earlier one.
    assign(Role::Link, {"a"});
    assign(Role::Time, {"time"});
    assign(Role::Emphasis, {"em", "i", "cite", "dfn", "var"});
    assign(Role::Strong, {"strong", "b"});
    assign(Role::Code, {"code", "tt", "kbd", "samp"});
    assign(Role::Strike, {"del", "s", "strike"});
    assign(Role::Break, {"br"});
    assign(Role::Image, {"img"});
    assign(Role::Rule, {"hr"});
    assign(Role::Box, {"article", "section"});
    assign(Role::Floating, {"aside", "figure"});
    assign(Role::List, {"ul", "ol"});
    assign(Role::Item, {"li"});
    assign(Role::DefinitionList, {"dl"});
    assign(Role::DefinitionPart, {"dt", "dd"});
    assign(Role::Metadata, {"metadata"});
    assign(Role::Heading, {"h1", "h2", "h3", "h4", "h5", "h6"});
    assign(Role::TextBlock, {"blockquote", "pre"});
    assign(Role::Caption, {"figcaption", "caption"});
    assign(Role::Table, {"table"});
    assign(Role::Column, {"col"});
    assign(Role::RowGroup, {"thead", "tbody", "tfoot"});
    assign(Role::Row, {"tr"});
    assign(Role::Cell, {"td", "th"});
    return roles;
}

/// The roles by the first letter of their names, which are in lower case. Each tag is looked up once or
/// twice, and a few names to compare cost less than hashing one.
class RoleTable {
public:
    RoleTable()
    {
        // The letter is used as an index without a check, so every name in the lists must begin
        // with a to z.
        for (const auto& [name, role] : make_roles())
            by_letter_[static_cast<unsigned char>(name.front() - 'a')].push_back({name, role});
    }

    Role find(std::string_view name) const
    {
        // Keeps the index within the 26 lists for empty names and for names that begin with some
        // other character.
        if (name.empty() || !is_ascii_lower(name.front()))
            return Role::None;
        for (const auto& [known, role] : by_letter_[static_cast<unsigned char>(name.front() - 'a')])
            if (known == name)
                return role;
        return Role::None;
    }

private:
    std::array<std::vector<std::pair<std::string_view, Role>>, 26> by_letter_;
};

Role role_of(std::string_view name, const HtmlOptions& options)
{
    // Never destroyed: work apart from the window's thread may still read it as the process exits.
    static const RoleTable& roles = *new RoleTable;
    // Start and end tags both come through here, so an option changes the meaning of both alike.
    const Role role = roles.find(name);
    if (!options.keep_structure && role == Role::Box)
        return Role::Boundary;
    if (!options.keep_structure && role == Role::Metadata)
        return Role::None;
    return role;
}

/// Rows and cells are left out: they nest only by way of tables, and a table loses text without them.
bool can_nest_without_end(Role role)
{
    // These roles can each put another frame on the stack. At the depth limit they are opened as
    // boundaries instead, which keeps their text but adds no level.
    switch (role) {
    case Role::Box:
    case Role::Floating:
    case Role::List:
    case Role::Item:
    case Role::DefinitionList:
    case Role::DefinitionPart:
    case Role::Metadata:
    case Role::Heading:
    case Role::TextBlock:
    case Role::Caption:
    case Role::Table: return true;
    default: return false;
    }
}

void count_down(int& depth)
{
    // A stray end tag must not take the count below zero, or the next start tag would have no
    // effect.
    depth = std::max(0, depth - 1);
}

std::string anchor_of(std::string_view name, std::string_view attrs)
{
    // Most elements carry no attributes, and so no anchor.
    if (is_blank(attrs))
        return {};
    const std::string id = html_attr(attrs, "id");
    // The old "name" attribute counts as an anchor on links only, and only when there is no id.
    return id.empty() && name == "a" ? html_attr(attrs, "name") : id;
}

/// Whether a block has neither text nor blocks nor an anchor that a link may name.
bool holds_nothing(NodeView block)
{
    return block.spans.empty() && block.children.empty() && block.label().empty();
}

}  // namespace

Builder::Builder(Document& doc, NodeId base, const HtmlOptions& options, std::size_t enclosing)
    : doc_(doc), options_(options), base_(base), enclosing_(enclosing), first_node_(doc.next_id())
{
}

void Builder::open(std::string_view name, std::string_view attrs)
{
    std::string id = options_.keep_anchors ? anchor_of(name, attrs) : std::string();
    // Only one id is pending at a time. An older one moves to the waiting list, where it will be
    // mapped to the label of the next block that gets one.
    if (!id.empty() && !pending_id_.empty())
        waiting_ids_.push_back(std::exchange(pending_id_, {}));

    // The tag is handled before its id is placed, so that the id can land on the block the tag has
    // just opened.
    open_tag(name, attrs);

    // As labels, the two task words would turn a list item into a task.
    if (!std::exchange(id_taken_, false) && !id.empty() && id != kOpenTask && id != kDoneTask)
        place_id(std::move(id));
}

void Builder::open_tag(std::string_view name, std::string_view attrs)
{
    const Role role = role_of(name, options_);
    // Only the opening of nested blocks is limited. Inline roles, rows and cells are handled as
    // usual at any depth.
    switch (too_deep() && can_nest_without_end(role) ? Role::Boundary : role) {
    case Role::None: break;
    case Role::Link: open_link(html_attr(attrs, "href"), html_social_rel(attrs)); break;
    case Role::Time: times_.push_back({html_attr(attrs, "datetime"), html_time_rel(attrs)}); break;
    case Role::Emphasis: ++em_depth_; break;
    case Role::Strong: ++strong_depth_; break;
    case Role::Strike: ++strike_depth_; break;
    case Role::Code:
        ++code_depth_;
        // The other tags of this role, such as "kbd", say nothing about a programming language.
        if (name == "code")
            note_code_language(attrs);
        break;
    case Role::Break: add_written_break(); break;
    case Role::Image: add_image(attrs); break;
    case Role::Rule: add_rule(); break;
    case Role::Boundary: open_boundary(name); break;
    case Role::Box: open_box_element(name, attrs); break;
    case Role::Floating: open_floating_block(name, attrs); break;
    case Role::List: open_list_block(name, NodeKind::List, "li"); break;
    case Role::Item: open_item(); break;
    case Role::DefinitionList: open_list_block(name, NodeKind::DefList, "dd"); break;
    case Role::DefinitionPart: open_definition_part(name); break;
    case Role::Metadata: open_metadata(); break;
    case Role::Heading:
        // With structure kept, a heading outside any block starts a section. Inside a list item or
        // a cell it can only be text.
        if (options_.keep_structure && at_top_level())
            open_section_heading(name);
        else
            open_text_block(name, attrs);
        break;
    case Role::TextBlock: open_text_block(name, attrs); break;
    case Role::Caption: open_caption(name); break;
    case Role::Table: open_table(attrs); break;
    case Role::Column: add_columns(attrs); break;
    case Role::RowGroup: open_row_group(name, attrs); break;
    case Role::Row: open_row(attrs); break;
    case Role::Cell: open_cell(name, attrs); break;
    }
}

void Builder::close(std::string_view name)
{
    switch (role_of(name, options_)) {
    case Role::None:
    case Role::Break:
    case Role::Image:
    case Role::Rule:
    case Role::Column: break;
    case Role::Link: close_link(); break;
    case Role::Time:
        if (!times_.empty())
            times_.pop_back();
        break;
    case Role::Emphasis: count_down(em_depth_); break;
    case Role::Strong: count_down(strong_depth_); break;
    case Role::Code: count_down(code_depth_); break;
    case Role::Strike: count_down(strike_depth_); break;
    case Role::Boundary: block_boundary(); break;
    case Role::Box: close_box_element(name); break;
    case Role::Floating:
        // Popping down to the frame's index also closes elements inside it that were left open.
        // Without a frame, the start tag acted only as a boundary, and so does the end tag.
        if (const auto frame = top_index(name))
            pop_to(*frame);
        else
            block_boundary();
        break;
    case Role::DefinitionList:
    case Role::DefinitionPart:
        if (top_index(name))
            close_frame(name);
        else
            block_boundary();
        break;
    case Role::List:
    case Role::Item:
    case Role::Metadata:
    case Role::Heading:
    case Role::TextBlock:
    case Role::Caption:
    case Role::Table: close_frame(name); break;
    case Role::RowGroup: close_row_group(name); break;
    case Role::Row:
    case Role::Cell: close_row_or_cell(name); break;
    }
}

void Builder::finish()
{
    finish_paragraph();
    // Frames are closed before the boxes around them, and the boxes then from the inside out.
    pop_to(0);
    for (const BoxMark& box : std::views::reverse(boxes_))
        end_box(box.node);
    fit_long_children(doc_, base_);
    // Must be last: which ids found a block is known only once the labels are settled.
    redirect_to_stand_ins();
}

void Builder::redirect_to_stand_ins()
{
    if (stand_ins_.empty())
        return;
    // An id that some block does keep, as a page may give one twice, is no one's to redirect.
    for (NodeId id = first_node_; id < doc_.next_id(); ++id)
        if (const NodeView node = doc_.get(id); node.id == id)
            stand_ins_.erase(node.label());
    // Only links within the page, which begin with "#", can match. An id "x" that gave way to "y"
    // turns "#x" into "#y".
    const auto stand_in = [&](const InlineSpan& span) {
        const std::optional<std::string_view> anchor = strip_prefix(span.href(), "#");
        return anchor ? stand_ins_.find(std::string(*anchor)) : stand_ins_.end();
    };
    for (NodeId id = first_node_; id < doc_.next_id(); ++id) {
        const NodeView node = doc_.get(id);
        // Looks through a read-only view first, so that only blocks with a link to change are
        // opened for editing.
        if (node.id != id || std::ranges::none_of(node.spans, [&](const InlineSpan& span) {
                return stand_in(span) != stand_ins_.end();
            }))
            continue;
        for (InlineSpan& span : doc_.edit(id).spans)
            if (const auto found = stand_in(span); found != stand_ins_.end())
                span.set_href("#" + found->second);
    }
}

NodeId Builder::make_way_for_block()
{
    // The open paragraph has to end first, so that the new block follows its text.
    finish_paragraph();
    return container();
}

bool Builder::at_top_level() const
{
    // Inline frames make no block and do not count; with no frames at all this is true.
    return std::ranges::all_of(frames_, [](const Frame& frame) { return frame.kind == FrameKind::Inline; });
}

std::size_t Builder::depth() const
{
    // A box is on both stacks, unless it was never made.
    return enclosing_ + frames_.size() + std::max(containers_.size(), boxes_.size());
}

bool Builder::too_deep() const
{
    return depth() >= kMaxHtmlNesting;
}

void Builder::place_id(std::string id)
{
    const NodeId node = target();
    // Example: an id "x" before a heading is lent to it. If a link inside the heading then has the
    // id "y", the heading becomes "y" and "x" waits for the next block.
    if (node != kNoNode && node == borrowed_label_ && is_heading_kind(doc_.get(node).kind)) {
        // Links name a heading by its own anchor; the id it took stood just before it, and goes on to the
        // next block.
        std::string borrowed = doc_.get(node).label();
        doc_.edit(node).set_label({});
        give_label(node, std::move(id));
        pending_id_ = std::move(borrowed);
        // The label is now the heading's own, so a further id inside it is left pending and does
        // not displace this one.
        borrowed_label_ = kNoNode;
    } else if (node != kNoNode && doc_.get(node).label().empty()) {
        give_label(node, std::move(id));
    } else {
        // There is no block yet, or it already has a label, so the id waits for the next one.
        pending_id_ = std::move(id);
    }
}

void Builder::take_pending_id(NodeId node)
{
    if (pending_id_.empty())
        return;
    if (doc_.get(node).label().empty()) {
        give_label(node, std::exchange(pending_id_, {}));
        // Marks the label as lent, which allows an id found inside a heading to replace it.
        borrowed_label_ = node;
        return;
    }
    // The block has an anchor of its own, which stands in for the ids just before it.
    waiting_ids_.push_back(std::exchange(pending_id_, {}));
    // Setting the same label again passes the waiting ids through the common path, which maps them
    // to it.
    give_label(node, doc_.get(node).label());
}

void Builder::give_label(NodeId node, std::string id)
{
    for (std::string& waiting : waiting_ids_)
        if (waiting != id)
            stand_ins_.try_emplace(std::move(waiting), id);
    waiting_ids_.clear();
    Node& block = doc_.edit(node);
    block.set_label(std::move(id));
    // The counter belongs to the caller and may be absent.
    if (options_.anchored_items && block.kind == NodeKind::ListItem)
        ++*options_.anchored_items;
}

void Builder::push(Frame frame)
{
    // The text so far belongs outside the new frame, so its paragraph ends before the stack
    // changes.
    finish_paragraph();
    // Only text blocks take the pending id here; an opener of a container that wants it must take
    // it itself before the push.
    if (frame.kind == FrameKind::TextBlock)
        take_pending_id(frame.node);
    // A frame can make its text strong or emphasised, as headings and stray captions do. The pop
    // takes the same step back.
    strong_depth_ += frame.marks == kMarkStrong ? 1 : 0;
    em_depth_ += frame.marks == kMarkEm ? 1 : 0;
    frames_.push_back(std::move(frame));
}

void Builder::pop()
{
    finish_paragraph();
    // The stack must not be empty. The frame is taken off before the steps below, so that they see
    // the surrounding frames as the current ones.
    const Frame frame = std::move(frames_.back());
    frames_.pop_back();

    if (frame.kind == FrameKind::Container && frame.tag == "table")
        settle_table();
    if (frame.kind == FrameKind::Container)
        fit_children(frame.node);
    if (frame.kind == FrameKind::TextBlock) {
        finalize(frame.node);
        // Text that follows a nested block can live in a node of its own, which needs finalizing
        // as well.
        if (const NodeId after = text_of_block(frame.node); after != frame.node && after != kNoNode)
            finalize(after);
    }
    // A definition that holds nothing, as the entries of an index have, would stand as an empty line.
    if (holds_kind(frame.node, NodeKind::Def) && holds_nothing(doc_.get(frame.node)))
        doc_.detach(frame.node);
    // The block may have stood inside a definition, whose later text must then go into a new part.
    if (frame.node != kNoNode && frame.kind != FrameKind::Inline)
        continue_definition_after(frame.node);
    if (frame.marks == kMarkStrong)
        count_down(strong_depth_);
    if (frame.marks == kMarkEm)
        count_down(em_depth_);
    if (frame.preformatted)
        skip_newline_ = false;
    // A heading or preformatted element that was flattened into another block's text still ends
    // its line.
    if (frame.kind == FrameKind::Inline && (frame.preformatted || is_heading_tag(frame.tag)))
        add_break();
}

void Builder::fit_children(NodeId node)
{
    // Children come one at a time, so the list has room for as many again; a long table's rows, each with a
    // list of its few cells, would keep that room as long as the document lives.
    if (const NodeIds& children = doc_.get(node).children_kept(); children.capacity() > children.size())
        doc_.edit(node).children.shrink_to_fit();
}

void Builder::continue_definition_after(NodeId block)
{
    const NodeId definition = text_frame_node();
    // Only blocks directly inside the definition split it. For "a", a code block and "c" in one
    // definition, the first part holds "a" and the code, and the second holds "c". If nothing
    // follows the block, the empty second part is detached when its frame is popped.
    if (!holds_kind(definition, NodeKind::Def) || doc_.get(block).parent != definition)
        return;
    // Text after a block of the definition goes after it, so it opens the definition's next part.
    open_definition_part_after(definition);
}

void Builder::open_boundary(std::string_view name)
{
    const NodeId definition = text_frame_node();
    if (name != "p" || !holds_kind(definition, NodeKind::Def))
        return block_boundary();
    // Each paragraph of a definition is a part of it, spaced as paragraphs are, not a line of the one before.
    if (last_char(definition) != '\0')
        open_definition_part_after(definition);
}

void Builder::open_definition_part_after(NodeId definition)
{
    finalize(definition);
    // The definition must belong to an open frame, because the result is used without a check. The
    // callers pass the node of the current text frame.
    auto holder = std::ranges::find(std::views::reverse(frames_), definition, &Frame::node);
    // The new part is a sibling of the old one, and the frame now points to it. The end tag
    // therefore closes the latest part, and earlier ones must be finalized here.
    holder->node = doc_.create(NodeKind::Def, doc_.get(definition).parent);
    holder->continues_definition = true;
}

bool Builder::holds_kind(NodeId node, NodeKind kind) const
{
    return node != kNoNode && doc_.get(node).kind == kind;
}

void Builder::pop_to(std::size_t size)
{
    // The argument is the number of frames to keep, so passing a frame's index closes that frame
    // too.
    while (frames_.size() > size)
        pop();
}

void Builder::close_frame(std::string_view name)
{
    const auto frame = top_index(name);
    // An end tag without an open element is ignored.
    if (!frame)
        return;
    pop_to(*frame);
    if (name == "metadata")
        block_boundary();
    else
        add_break();
}

std::optional<std::size_t> Builder::top_index(std::string_view tag) const
{
    // Searches from the innermost frame outwards; the decrement inside the condition lets the
    // unsigned index stop at zero without wrapping.
    for (std::size_t index = frames_.size(); index-- > 0;)
        if (frames_[index].tag == tag)
            return index;
    return std::nullopt;
}

bool Builder::top_is(std::string_view tag) const
{
    return !frames_.empty() && frames_.back().tag == tag;
}

bool Builder::top_holds(NodeKind kind) const
{
    // Inline frames are ruled out before the lookup, since they have no block to look up.
    return !frames_.empty() && frames_.back().kind != FrameKind::Inline &&
           doc_.get(frames_.back().node).kind == kind;
}

NodeId Builder::container() const
{
    // Text blocks are passed over, so a block that should nest in a list item or a definition has
    // to name that parent itself. Without a container frame the innermost open box is used, and
    // then the base.
    for (const Frame& frame : std::views::reverse(frames_))
        if (frame.kind == FrameKind::Container)
            return frame.node;
    return containers_.empty() ? base_ : containers_.back().node;
}

NodeId Builder::create_block(NodeKind kind)
{
    return doc_.create(kind, make_way_for_block());
}

void Builder::open_floating_block(std::string_view name, std::string_view attrs)
{
    const bool is_figure = name == "figure";
    // A figure inside another block, or an aside that the options do not want, leaves its content
    // to flow on as ordinary text.
    if (!at_top_level() || (!is_figure && !options_.aside_as_content)) {
        block_boundary();
        return;
    }
    const NodeId node = create_block(is_figure ? NodeKind::Figure : NodeKind::Aside);
    if (is_figure)
        doc_.edit(node).set_float_side(figure_float_side(attrs));
    // Needed here because pushing a container does not take the pending id.
    take_pending_id(node);
    push({std::string(name), FrameKind::Container, node});
}

void Builder::open_list_block(std::string_view name, NodeKind kind, std::string_view holder)
{
    const NodeId text_block = text_frame_node();
    // The innermost item must itself be the current text block. If something like a table cell
    // lies between them, the list does not nest in the item.
    const auto item = top_index(holder);
    // A definition holds blocks as an item does, such as the list of what a function answers.
    const bool is_nested = (text_block != kNoNode && item && frames_[*item].node == text_block) ||
                           holds_kind(text_block, NodeKind::Def);
    // Other text blocks cannot hold a list. The inline frame only remembers the tag for its end,
    // and the items become lines with a bullet.
    if (text_block != kNoNode && !is_nested) {
        add_break();
        push({std::string(name)});
        return;
    }
    // A nested list goes under the item or definition itself, not under the nearest container.
    const NodeId list = is_nested ? doc_.create(kind, text_block) : create_block(kind);
    if (name == "ol")
        doc_.edit(list).level = kOrderedList;
    push({std::string(name), FrameKind::Container, list});
}

void Builder::open_item()
{
    // HTML allows the end tag of an item to be left out, so a new item closes the one before it.
    if (top_is("li"))
        pop();
    if (!top_holds(NodeKind::List)) {
        block_boundary();
        push({"li"});
        emit("• ");
        // Records the depth, block, span count and text length right after the bullet, which makes
        // it possible to tell whether anything has been added since.
        if (const NodeId node = target(); node != kNoNode && !doc_.get(node).spans.empty())
            bullet_end_ = {frames_.size(), node, doc_.get(node).spans.size(),
                           doc_.get(node).spans.back().text.size()};
        return;
    }
    // This reference is valid only until the push below, which may move the frames in memory.
    Frame& list = frames_.back();
    const NodeId item = doc_.create(NodeKind::ListItem, list.node);
    // Ordered items store their number in the level, starting at 1; the frame keeps the count for
    // its own list, so nested lists count separately.
    if (doc_.get(list.node).level == kOrderedList)
        doc_.edit(item).level = ++list.item_count;
    push({"li", FrameKind::TextBlock, item});
}

void Builder::open_definition_part(std::string_view name)
{
    // A new term or definition ends the one before it, as their end tags may be missing.
    if (top_is("dt") || top_is("dd"))
        pop();
    if (!top_holds(NodeKind::DefList)) {
        block_boundary();
        return;
    }
    const NodeId part = doc_.create(name == "dt" ? NodeKind::Term : NodeKind::Def, frames_.back().node);
    push({std::string(name), FrameKind::TextBlock, part});
}

void Builder::open_text_block(std::string_view name, std::string_view attrs)
{
    const int level = heading_tag_level(name);
    Frame frame{
        .tag = std::string(name), .preformatted = name == "pre", .marks = level > 0 ? kMarkStrong : Marks{}};
    // Preformatted text in a definition becomes a code block inside it. In any other text block
    // the element makes no block, and its text joins the surrounding one after a break. Outside
    // text blocks it becomes a block of its own.
    if (frame.preformatted && holds_kind(text_frame_node(), NodeKind::Def)) {
        frame.node = doc_.create(NodeKind::CodeBlock, text_frame_node());
        doc_.edit(frame.node).set_src(html_code_language(attrs));
    } else if (text_frame_node() != kNoNode) {
        add_break();
    } else if (frame.preformatted) {
        frame.node = create_block(NodeKind::CodeBlock);
        doc_.edit(frame.node).set_src(html_code_language(attrs));
    } else {
        frame.node = create_block(level > 0 ? NodeKind::NumberedHeading : NodeKind::Quote);
        doc_.edit(frame.node).level = level;
    }
    // The missing node is what marks the flattened case, and an inline frame then keeps track of
    // the tag and its marks.
    frame.kind = frame.node == kNoNode ? FrameKind::Inline : FrameKind::TextBlock;
    // HTML ignores a line feed directly after the start of preformatted text. The flag is cleared
    // for other tags, so it cannot carry over to them.
    skip_newline_ = frame.preformatted;
    push(std::move(frame));
}

void Builder::open_caption(std::string_view name)
{
    block_boundary();
    const NodeKind owner = name == "caption" ? NodeKind::Table : NodeKind::Figure;
    // A real caption needs its matching owner, a table or a figure, as the current container and
    // no text block in between. Elsewhere its words stay in the text with emphasis.
    if (text_frame_node() == kNoNode && doc_.get(container()).kind == owner)
        push({std::string(name), FrameKind::TextBlock, create_block(NodeKind::Caption)});
    else
        push({.tag = std::string(name), .marks = kMarkEm});
}

void Builder::note_code_language(std::string_view attrs)
{
    const NodeView block = doc_.get(text_frame_node());
    // In the usual nesting of a code element in a preformatted one, the language may be on either.
    // The outer one wins, and the inner only fills a gap.
    if (block.kind == NodeKind::CodeBlock && block.src().empty())
        doc_.edit(block.id).set_src(html_code_language(attrs));
}

void Builder::add_rule()
{
    const NodeId text_block = text_frame_node();
    // A rule is a block of its own outside text and a child of the cell in a table. In other text
    // blocks it is reduced to a line break.
    if (text_block == kNoNode)
        create_block(NodeKind::Rule);
    else if (doc_.get(text_block).kind == NodeKind::Cell)
        add_rule_in_cell(text_block);
    else
        add_break();
}

void Builder::add_rule_in_cell(NodeId cell)
{
    // The text before the rule is complete at this point and is finalized before the rule follows
    // it.
    if (const NodeId before = target(); before != kNoNode)
        finalize(before);
    doc_.create(NodeKind::Rule, cell);
}

}  // namespace quorvel
