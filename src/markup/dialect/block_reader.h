#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// One line of markup, without its line ending.
struct MarkupLine {
    std::string_view text;
    std::string_view content;  ///< The text after its leading blanks and tabs.
    bool blank = true;

    std::size_t indent() const { return text.size() - content.size(); }
};

/// What every block rule works with: the lines still to read, and the place in the tree that they go to.
class BlockReader {
public:
    /// The text must outlive the reader.
    explicit BlockReader(std::string_view text);

    Document doc;

    bool at_end() const { return next_ >= line_starts_.size(); }

    /// The current line or a later one; a blank line past the end.
    MarkupLine line(std::size_t ahead = 0) const { return ahead == 0 ? current_ : line_at(next_ + ahead); }

    /// The current line, which the reader moves past.
    MarkupLine take_line();
    void skip_lines(std::size_t count) { move_to(next_ + count); }
    std::size_t lines_left() const { return at_end() ? 0 : line_starts_.size() - next_; }

    /// The innermost open section or container, its kind, and how many are open around it.
    NodeId parent() const { return scopes_.back().node; }
    NodeKind parent_kind() const { return doc.get(parent()).kind; }
    std::size_t depth() const { return scopes_.back().depth; }

    /// Where a block of this kind goes: under `parent()`, but for one that a definition list holds after a
    /// definition, which is that definition's, as the writer puts a definition's blocks right after its line.
    NodeId home(NodeKind kind) const;

    /// Makes a block at its `home`, or under the given node.
    Node& add(NodeKind kind) { return add(kind, home(kind)); }
    Node& add(NodeKind kind, NodeId under) { return doc.edit(doc.create(kind, under)); }

    /// Gives a block the runs of its inline text.
    void set_text(Node& node, std::string_view text);

    /// Ends the sections of this container that are not of a higher rank, and begins one of `level`.
    void open_section(int level);

    /// Sends the following blocks into a node at or below `parent()`, up to `close_container`.
    void open_container(NodeId container) { enter(container, kContainer); }

    /// Ends the innermost container and its sections. Does nothing when none is open.
    void close_container();

private:
    static constexpr MarkupLine kNoLine{{}, {}, true};
    static constexpr int kContainer = 0;

    struct Scope {
        NodeId node = kNoNode;
        int section_level = kContainer;
        std::size_t depth = 0;
    };

    void enter(NodeId node, int section_level);
    /// The line of that number, read from where it begins to where the next begins.
    MarkupLine line_at(std::size_t index) const;
    std::size_t line_start(std::size_t index) const;
    void move_to(std::size_t index);

    std::string_view text_;
    /// Where each line begins: a line is read again from there each time that it is asked for, which costs
    /// less than keeping it read in a long text, where the lines would take several times the text's room.
    /// Where each line begins, as an offset into its stretch of 4 GiB of the text: a long file has millions
    /// of lines, and they are counted before the first is read.
    std::vector<std::uint32_t> line_starts_;
    /// The first line of each further stretch of 4 GiB.
    std::vector<std::size_t> stretch_starts_;
    std::size_t next_ = 0;
    /// The line at `next_`, which every rule looks at in turn.
    MarkupLine current_ = kNoLine;
    std::vector<Scope> scopes_;
    std::size_t open_containers_ = 0;
    /// Collects the runs of one block, so that its own vector is allocated once and no larger than needed.
    std::vector<InlineSpan> runs_;
};

// The rules that have a file of their own. Each looks at the current line, and either takes a whole block
// and answers true or changes nothing.

bool read_front_matter(BlockReader& reader);
bool read_extension(BlockReader& reader);
bool read_block_image(BlockReader& reader);
bool read_list(BlockReader& reader);
bool read_pipe_table(BlockReader& reader);

}  // namespace quorvel
