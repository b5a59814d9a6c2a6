#include "document/held_apart.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorvel {
namespace {

/// The node records lie in pieces of this many, which a write after a copy clones whole.
constexpr std::size_t kNodesTogether = 16;

using Places = std::vector<const void*>;

bool holds(const Places& sorted, const void* place)
{
    return std::ranges::binary_search(sorted, place, std::less<>{});
}

/// What one side keeps of the nodes that differ, found from the other side, and the chunks of runs and the
/// pieces of text that it keeps apart from the other's nodes at the same places.
class Side {
public:
    Side(const Document& mine, const Document& theirs) : mine_(mine), theirs_(theirs) {}

    /// The node at `index`, whose record lies apart from the other's. Its runs in chunks of its own are
    /// noted, and its texts in pieces beside them, with the runs whose text is to be counted.
    void note_node(std::size_t index)
    {
        const NodeView node = mine_.nodes[index];
        const bool theirs_too = index < theirs_.nodes.size();
        const NodeView their_node = theirs_too ? theirs_.nodes[index] : NodeView();
        const NodeView* const other = theirs_too ? &their_node : nullptr;
        bytes_ += sizeof(Node);
        const NodeIds& children = node.children_kept();
        if (children.allocated_bytes() != 0 && !(other && children.shares_room_with(other->children_kept())))
            bytes_ += children.allocated_bytes();
        const InlineSpans& runs = node.runs_kept();
        if (runs.size() == 1 && runs.allocated_bytes() == 0) {
            note_text(runs[0].text, other ? lone_text(*other) : nullptr);
            return;
        }
        // Never destroyed: work apart from the window's thread may still read it as the process exits.
        static const InlineSpans& kNone = *new InlineSpans;
        runs.for_each_chunk_apart(other ? other->runs_kept() : kNone,
                                  [&](const void* chunk, std::size_t first, std::size_t end) {
                                      chunks_.push_back({chunk, &runs, first, end});
                                  });
    }

    /// Notes a text, and where it lies in pieces each piece and the list of them, but the pieces that it
    /// holds where `before` does, the text of the other side's node at the same place: an edit of a long
    /// text writes a piece or two and the list, and both then hold the rest where it stood, from the start
    /// and from the end, so that the count reads those ends and looks up only the pieces between them.
    void note_text(const SpanText& text, const SpanText* before = nullptr)
    {
        if (!text.in_pieces()) {
            if (text.size() > kTextInPlace)
                bytes_ += text.size();
            return;
        }
        const bool beside = before != nullptr && before->in_pieces();
        if (beside && before->pieces_list() == text.pieces_list())
            return;
        const std::size_t count = text.piece_count();
        const Ends ends = beside ? shared_ends(text, *before) : Ends{0, count};
        pieces_.push_back({text.pieces_list(), text.pieces_list_bytes()});
        // A piece between the ends that the text holds at an end too, as a part of it copied within it, is
        // held by both; where there are many of both, the ends' pieces are looked up as the rest are.
        const std::size_t between = ends.end - ends.first;
        const bool look_at_ends = between * (count - between) <= kLooksAtEnds;
        const auto at_an_end = [&](const char* place) {
            for (std::size_t piece = 0; piece < ends.first; ++piece)
                if (text.piece(piece).data() == place)
                    return true;
            for (std::size_t piece = ends.end; piece < count; ++piece)
                if (text.piece(piece).data() == place)
                    return true;
            return false;
        };
        const std::size_t from = look_at_ends ? ends.first : 0;
        const std::size_t to = look_at_ends ? ends.end : count;
        for (std::size_t piece = from; piece < to; ++piece) {
            const std::string_view held = text.piece(piece);
            if (!look_at_ends || !at_an_end(held.data()))
                pieces_.push_back({held.data(), held.size()});
        }
    }

    /// Notes the texts of the runs in the chunks noted, but those in chunks that `other` noted as its own,
    /// which both then hold.
    void note_chunk_texts(const Side& other)
    {
        Places theirs;
        for (const Chunk& chunk : other.chunks_)
            theirs.push_back(chunk.place);
        std::ranges::sort(theirs, std::less<>{});
        for (const Chunk& chunk : chunks_) {
            if (holds(theirs, chunk.place))
                continue;
            bytes_ += (chunk.end - chunk.first) * sizeof(InlineSpan);
            for (std::size_t run = chunk.first; run < chunk.end; ++run)
                note_text((*chunk.runs)[run].text);
        }
    }

    /// The bytes counted, with the pieces of text that `other` does not hold.
    std::size_t bytes_apart_from(const Side& other) const
    {
        Places theirs;
        for (const Piece& piece : other.pieces_)
            theirs.push_back(piece.place);
        std::ranges::sort(theirs, std::less<>{});
        // A piece that two runs hold, as a text copied whole does, is kept once.
        std::vector<Piece> pieces = pieces_;
        std::ranges::sort(pieces, std::less<>{}, &Piece::place);
        const auto repeated = std::ranges::unique(pieces, {}, &Piece::place);
        pieces.erase(repeated.begin(), repeated.end());
        std::size_t bytes = bytes_;
        for (const Piece& piece : pieces)
            if (!holds(theirs, piece.place))
                bytes += piece.bytes;
        return bytes;
    }

private:
    /// A text of no more bytes than this lies in its run.
    static constexpr std::size_t kTextInPlace = 15;
    /// The text of a node of one run, which lies in the node.
    static const SpanText* lone_text(const NodeView& node)
    {
        const InlineSpans& runs = node.runs_kept();
        return runs.size() == 1 ? &runs[0].text : nullptr;
    }
    /// How many looks at a text's ends its pieces between them may take, beyond which the ends are noted.
    static constexpr std::size_t kLooksAtEnds = std::size_t{1} << 16;

    /// The pieces of a text between those it shares with another from its start, `first`, and from its
    /// end, from `end` on.
    struct Ends {
        std::size_t first;
        std::size_t end;
    };
    /// Of two texts held in pieces.
    static Ends shared_ends(const SpanText& text, const SpanText& before)
    {
        const auto [first, end] = text.shared_pieces(before);
        return {first, end};
    }

    struct Chunk {
        const void* place;
        const InlineSpans* runs;
        std::size_t first;
        std::size_t end;
    };
    struct Piece {
        const void* place;
        std::size_t bytes;
    };

    const Document& mine_;
    const Document& theirs_;
    std::size_t bytes_ = 0;
    std::vector<Chunk> chunks_;
    std::vector<Piece> pieces_;
};

}  // namespace

std::size_t bytes_held_apart(const Document& held, const Document& other)
{
    // Nodes that lie apart lie in pieces of the table cloned whole, each holding a node written since the
    // other state, or one that the other state lacks.
    std::vector<std::size_t> pieces;
    held.nodes.differences(other.nodes, [&](std::size_t index) {
        if (pieces.empty() || pieces.back() != index / kNodesTogether)
            pieces.push_back(index / kNodesTogether);
        return true;
    });
    Side mine(held, other);
    Side theirs(other, held);
    for (const std::size_t piece : pieces) {
        const std::size_t first = piece * kNodesTogether;
        if (first < held.nodes.size() && first < other.nodes.size() &&
            held.nodes.piece_place(first) == other.nodes.piece_place(first))
            continue;
        for (std::size_t index = first; index < first + kNodesTogether; ++index) {
            if (index < held.nodes.size())
                mine.note_node(index);
            if (index < other.nodes.size())
                theirs.note_node(index);
        }
    }
    mine.note_chunk_texts(theirs);
    theirs.note_chunk_texts(mine);
    return mine.bytes_apart_from(theirs);
}

}  // namespace quorvel
