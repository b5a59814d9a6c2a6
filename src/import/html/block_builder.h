#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/document.h"
#include "import/html/import_options.h"

namespace quorvel {

/// Turns the tags and text of one fragment, in their order, into blocks of a document.
///
/// Paragraphs are implicit: loose text goes into a current paragraph, which is made on demand and ends at
/// the next block boundary. Blocks that open within a block of text, such as a table in a list item, become
/// lines of that text.
class Builder {
public:
    /// `enclosing` is the `depth` of the builder that `base` belongs to, if any.
    Builder(Document& doc, NodeId base, const HtmlOptions& options, std::size_t enclosing);

    /// Takes a start tag, whose name is in lower case.
    void open(std::string_view name, std::string_view attrs);

    /// Takes an end tag; one that matches nothing does no harm.
    void close(std::string_view name);

    /// Takes the text between two tags, as it is written.
    void text(std::string_view raw);

    /// Ends all that is still open.
    void finish();

    /// Opens a link, which the next end tag "a" closes. `rel` must outlive the builder.
    void open_link(std::string_view address, std::string_view rel = {});

    /// Offers text for the open link to show if it turns out to have none of its own.
    void label_link(std::string_view label);

    /// Opens a table whose rows and cells are only block boundaries.
    void open_layout_table();

    /// Adds a formula. Where it can, one in display style gets a paragraph of its own.
    void add_formula(std::string tex, bool display);

    /// Ends the current paragraph, and answers the node that takes the next block.
    NodeId make_way_for_block();

    /// Whether no list, table, figure, aside or block of text is open.
    bool at_top_level() const;

    /// How many elements that give structure are open.
    std::size_t depth() const;

    /// Whether further elements give only their text.
    bool too_deep() const;

private:
    enum class FrameKind : std::uint8_t {
        Container,  ///< Its node takes blocks.
        TextBlock,  ///< Its node takes runs.
        Inline,     ///< It has no node.
    };

    /// An open element whose end has an effect.
    struct Frame {
        std::string tag;
        FrameKind kind = FrameKind::Inline;
        NodeId node = kNoNode;
        int item_count = 0;  ///< Of an ordered list.
        bool preformatted = false;
        bool layout_table = false;
        bool continues_definition = false;  ///< Its node is a later part of a definition.
        Marks marks = 0;                    ///< That it gives its text.
    };

    /// A box, or the section of a heading, that takes blocks while no container frame is open.
    struct ContainerMark {
        NodeId node = kNoNode;
        int level = 0;  ///< Of its heading; 0 for a box that has none yet.
        bool is_box = false;
        std::size_t depth = 0;  ///< The number of frames when a box opened.
    };

    /// An open article or section element.
    struct BoxMark {
        std::string tag;
        NodeId node = kNoNode;       ///< None while a section waits for its heading.
        NodeId container = kNoNode;  ///< None within other blocks, where no box is made.
        std::size_t first_child = 0;
    };

    /// What the rows of a head, body or foot inherit.
    struct RowGroup {
        std::string tag;
        std::string align;
        std::string valign;
    };

    /// A table whose frame is open.
    struct OpenTable {
        NodeId node = kNoNode;
        std::size_t settled_children = 0;  ///< The rowspans of those before this are final.
        std::optional<RowGroup> group;
    };

    struct LinkEntry {
        SharedString href;
        std::string_view rel;
        std::string label;
        bool visible_text = false;
    };

    struct TimeEntry {
        SharedString datetime;
        std::string_view rel;
    };

    // Frames and blocks.
    void open_tag(std::string_view name, std::string_view attrs);
    void place_id(std::string id);
    void take_pending_id(NodeId node);
    /// Labels a block, which then also stands in for the ids that waited.
    void give_label(NodeId node, std::string id);
    /// Links to ids that no block kept lead to the blocks that stand in for them.
    void redirect_to_stand_ins();
    void push(Frame frame);
    void pop();
    void pop_to(std::size_t size);
    void fit_children(NodeId node);
    void close_frame(std::string_view name);
    std::optional<std::size_t> top_index(std::string_view tag) const;
    bool top_is(std::string_view tag) const;
    bool top_holds(NodeKind kind) const;
    NodeId container() const;
    NodeId create_block(NodeKind kind);
    void open_floating_block(std::string_view name, std::string_view attrs);
    /// A list of `kind` nests in the item of an outer one whose frame is tagged `holder`; within other text
    /// it becomes lines of that text.
    void open_list_block(std::string_view name, NodeKind kind, std::string_view holder);
    void open_item();
    /// A term or definition ends the one before it.
    void open_definition_part(std::string_view name);
    /// A block that ends within a definition sends the text after it into a new part of that definition.
    void continue_definition_after(NodeId block);
    /// The start of a block element, which ends the line or the paragraph of the text before it.
    void open_boundary(std::string_view name);
    /// Ends the definition's part, and makes the text that follows a new part of that definition.
    void open_definition_part_after(NodeId definition);
    bool holds_kind(NodeId node, NodeKind kind) const;
    void open_text_block(std::string_view name, std::string_view attrs);
    void open_caption(std::string_view name);
    void note_code_language(std::string_view attrs);
    void add_rule();
    /// A rule within a cell stands between the cell's text before it and the text after it.
    void add_rule_in_cell(NodeId cell);

    // Text.
    NodeId text_frame_node() const;
    NodeId target() const;
    /// Where the text of a text block goes: the block itself, or the paragraph that follows a rule in a cell.
    NodeId text_of_block(NodeId block) const;
    NodeId ensure_target();
    bool is_preformatted() const;
    char last_char(NodeId node) const;
    Marks open_marks() const;
    void emit(std::string_view text);
    void push_text(NodeId node, InlineSpan&& run);
    void add_break();
    /// Whether a block's text ends with the bullet of an item and nothing after it.
    bool is_right_after_bullet(NodeId node) const;
    void add_written_break();
    void block_boundary();
    void finish_paragraph();
    void finalize(NodeId node);
    void close_link();

    // Images.
    void add_image(std::string_view attrs);
    bool can_show(const InlineSpan& image) const;
    bool can_take_image_block() const;
    void add_image_block(const InlineSpan& image);
    void add_inline_image(InlineSpan image);
    SharedString link_around_image();

    // Tables.
    void open_table(std::string_view attrs);
    void settle_table();
    OpenTable* current_table();
    bool in_layout_table() const;
    void add_columns(std::string_view attrs);
    void open_row_group(std::string_view name, std::string_view attrs);
    void close_row_group(std::string_view name);
    void finish_row_group(OpenTable& table);
    void open_row(std::string_view attrs);
    void open_cell(std::string_view name, std::string_view attrs);
    void close_row_or_cell(std::string_view name);

    // Boxes and sections.
    void open_box_element(std::string_view name, std::string_view attrs);
    void close_box_element(std::string_view name);
    void close_innermost_box();
    NodeId open_box(std::string_view name, std::string id);
    void end_box(NodeId box);
    bool fresh(NodeId node, std::size_t first_child) const;
    void open_section_heading(std::string_view name);
    NodeId section_for_heading(int level);
    void open_metadata();

    Document& doc_;
    const HtmlOptions& options_;
    NodeId base_;
    std::size_t enclosing_;

    std::vector<Frame> frames_;
    std::vector<OpenTable> tables_;
    std::vector<ContainerMark> containers_;
    std::vector<BoxMark> boxes_;

    NodeId paragraph_ = kNoNode;
    /// An element id that waits for the next block.
    std::string pending_id_;
    /// The block whose label is a pending id from an element before it, so that its own id may replace it.
    NodeId borrowed_label_ = kNoNode;
    /// Ids that a later one displaced while they waited; they name the block that the next id reaches.
    std::vector<std::string> waiting_ids_;
    /// Ids that no block kept, each with the label of the block that stands in for it.
    std::unordered_map<std::string, std::string> stand_ins_;
    /// The first node that this builder made.
    NodeId first_node_ = kNoNode;
    /// The start tag at hand gave its id to a box.
    bool id_taken_ = false;
    /// A line feed right after the start of preformatted text is not part of it.
    bool skip_newline_ = false;
    /// Where the bullet of an item made lines of a text block ends, while nothing has followed it: the
    /// item's text stays on the bullet's line, whatever block it comes in, until the item ends.
    struct BulletEnd {
        std::size_t item_frames = 0;  ///< The number of frames while the item is open, its own the last.
        NodeId node = kNoNode;
        std::size_t runs = 0;
        std::size_t bytes = 0;
    } bullet_end_;
    /// The text at hand, decoded, before it goes into a run.
    std::string text_buffer_;

    int em_depth_ = 0;
    int strong_depth_ = 0;
    int code_depth_ = 0;
    int strike_depth_ = 0;
    std::vector<LinkEntry> links_;
    /// The places in `links_` of those with an address; the last one is what text links to.
    std::vector<std::size_t> addressed_links_;
    std::vector<TimeEntry> times_;
};

/// Takes back a block that turned out to be needless, without searching its siblings as `detach` does.
void remove_if_last_child(Document& doc, NodeId node);

}  // namespace quorvel
