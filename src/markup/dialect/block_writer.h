#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>

#include "document/document.h"

namespace quorvel {

/// Writes blocks of one document to one text at one indentation. It is a cheap value: a container writes
/// its content through `indented()`.
class BlockWriter {
public:
    BlockWriter(const Document& doc, std::string& out, const std::unordered_set<NodeId>& taken_in)
        : doc(doc), out(out), taken_in(taken_in)
    {
    }

    const Document& doc;
    std::string& out;
    /// The headings without a level that a section opened before them would take in when read back, and
    /// that are written as heading lines of their rank so that it stays the same.
    const std::unordered_set<NodeId>& taken_in;

    BlockWriter indented() const;

    /// Writes the indentation, the parts and a line feed.
    void line(std::initializer_list<std::string_view> parts) const;

    /// Writes a block and all below it; nothing for a bad id.
    void block(NodeId id) const;

    /// Writes a node's text, if it has any, as a paragraph.
    void stray_text(NodeView node) const;

    /// Writes a node's text as a paragraph, and then its children.
    void content(NodeView node) const;

    void children(NodeView node) const;

    /// Writes ":::" and an empty line.
    void end_container() const;

private:
    std::size_t indent_ = 0;
};

/// Writes a table in pipe rows if they can say all about it, else in ":::row" and ":::cell" blocks.
void write_table(const BlockWriter& writer, NodeView table);

}  // namespace quorvel
